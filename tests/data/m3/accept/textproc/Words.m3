MODULE Words;

IMPORT Rd, Thread, Text;

PROCEDURE ClassOf(c: CHAR): Class =
  BEGIN
    CASE c OF
    | 'a' .. 'z', 'A' .. 'Z', '_' => RETURN Class.Letter
    | '0' .. '9' => RETURN Class.Digit
    | ' ', '\t', '\n', '\r' => RETURN Class.Blank
    | '"', '\'' => RETURN Class.Quote
    ELSE
      RETURN Class.Other
    END
  END ClassOf;

PROCEDURE Count(rd: Rd.T; VAR st: Stats) RAISES {Rd.Failure, Thread.Alerted} =
  VAR
    c: CHAR;
    inWord := FALSE;
    buf: ARRAY [0 .. 255] OF CHAR;
    len: [0 .. 256] := 0;
  BEGIN
    st := Stats{};
    LOOP
      TRY
        c := Rd.GetChar(rd)
      EXCEPT
        Rd.EndOfFile => EXIT
      END;
      INC(st.chars);
      INC(st.byClass[ClassOf(c)]);
      IF c = '\n' THEN INC(st.lines) END;
      IF c IN Alnum THEN
        IF NOT inWord THEN INC(st.words); len := 0 END;
        inWord := TRUE;
        IF len < NUMBER(buf) THEN buf[len] := c; INC(len) END
      ELSIF inWord THEN
        inWord := FALSE;
        IF len > Text.Length(st.longest) THEN
          st.longest := Text.FromChars(SUBARRAY(buf, 0, len))
        END
      END
    END
  END Count;

PROCEDURE Upper(t: TEXT): TEXT =
  VAR a := NEW(REF ARRAY OF CHAR, Text.Length(t));
  BEGIN
    Text.SetChars(a^, t);
    FOR i := FIRST(a^) TO LAST(a^) DO
      WITH ch = a[i] DO
        IF ch IN SET OF CHAR{'a' .. 'z'} THEN ch := VAL(ORD(ch) - ORD('a') + ORD('A'), CHAR) END
      END
    END;
    RETURN Text.FromChars(a^)
  END Upper;

PROCEDURE Split(t: TEXT; sep: CHAR := ','): REF ARRAY OF TEXT =
  VAR n := 1; start := 0; res: REF ARRAY OF TEXT; k := 0;
  BEGIN
    FOR i := 0 TO Text.Length(t) - 1 DO
      IF Text.GetChar(t, i) = sep THEN INC(n) END
    END;
    res := NEW(REF ARRAY OF TEXT, n);
    LOOP
      WITH at = Text.FindChar(t, sep, start) DO
        IF at < 0 THEN
          res[k] := Text.Sub(t, start);
          EXIT
        END;
        res[k] := Text.Sub(t, start, at - start);
        start := at + 1;
        INC(k)
      END
    END;
    RETURN res
  END Split;

PROCEDURE Escape(t: TEXT): TEXT =
  VAR res := "";
  BEGIN
    FOR i := 0 TO Text.Length(t) - 1 DO
      WITH c = Text.GetChar(t, i) DO
        CASE c OF
        | '\n' => res := res & "\\n"
        | '\t' => res := res & "\\t"
        | '\\' => res := res & "\\\\"
        | '"' => res := res & "\\\""
        | '\000' .. '\010', '\013' .. '\037', '\177' .. '\377' => res := res & "\\" & "?"
        ELSE
          res := res & Text.FromChar(c)
        END
      END
    END;
    RETURN res
  END Escape;

BEGIN
END Words.
