MODULE Main;

(* The log's encoding: every kind reads back exactly what was written, in
   the documented form; a record cut at any byte and every malformed token
   end in StableLog.Error. Prints each failure and the number of checks;
   exit status 1 when one failed. *)

IMPORT Fmt, Process, Rd, Stdio, Text, TextRd, TextWr, Thread, Wr,
       StableError, StableLog;

TYPE
  List = REF RECORD n: INTEGER; next: List END;
  (* What Refused reads a text as; Small is InInteger with bounds 0 .. 4. *)
  Kind = {Integer, Small, Cardinal, Call, Boolean, Char, Real, Longreal, Ref};

VAR checks, failures := 0;

PROCEDURE Say(t: TEXT) =
  BEGIN
    TRY
      Wr.PutText(Stdio.stdout, t & "\n");
      Wr.Flush(Stdio.stdout)
    EXCEPT
      Wr.Failure, Thread.Alerted =>
    END
  END Say;

PROCEDURE Check(ok: BOOLEAN; what: TEXT) =
  BEGIN
    INC(checks);
    IF NOT ok THEN INC(failures); Say("FAIL: " & what) END
  END Check;

(* A value no literal gives. Infinities and NaN are not tested: the
   interpreter makes no real arithmetic overflow or divide by zero, so
   nothing makes them. *)
PROCEDURE NegativeZero(): LONGREAL =
  VAR z := 0.0D0;
  BEGIN
    RETURN -z
  END NegativeZero;

(* Same value, a zero's sign included: their texts are compared. *)
PROCEDURE Same(a, b: LONGREAL): BOOLEAN =
  BEGIN
    RETURN a = b AND Text.Equal(Fmt.LongReal(a), Fmt.LongReal(b))
  END Same;

(* The log text one output call writes. *)
PROCEDURE Written(kind: Kind; i: INTEGER; l: LONGREAL): TEXT =
  VAR wr := TextWr.New();
  BEGIN
    TRY
      CASE kind OF
      | Kind.Integer, Kind.Small => StableLog.OutInteger(wr, i)
      | Kind.Cardinal => StableLog.OutCardinal(wr, i)
      | Kind.Call => StableLog.OutCall(wr, i)
      | Kind.Boolean => StableLog.OutBoolean(wr, i # 0)
      | Kind.Char => StableLog.OutChar(wr, VAL(i, CHAR))
      | Kind.Real => StableLog.OutReal(wr, FLOAT(l, REAL))
      | Kind.Longreal => StableLog.OutLongreal(wr, l)
      | Kind.Ref => StableLog.OutRef(wr, NIL)
      END
    EXCEPT
      StableError.E(code) => Check(FALSE, "writing: " & StableError.ToText(code))
    END;
    RETURN TextWr.ToText(wr)
  END Written;

PROCEDURE CheckText(kind: Kind; i: INTEGER; l: LONGREAL; expected: TEXT) =
  VAR t := Written(kind, i, l);
  BEGIN
    Check(Text.Equal(t, expected), "written as " & t & ", not " & expected)
  END CheckText;

(* Reading text as kind must raise StableLog.Error. *)
PROCEDURE Refused(text: TEXT; kind: Kind) =
  VAR rd := TextRd.New(text);
  BEGIN
    TRY
      CASE kind OF
      | Kind.Integer => EVAL StableLog.InInteger(rd)
      | Kind.Small => EVAL StableLog.InInteger(rd, 0, 4)
      | Kind.Cardinal => EVAL StableLog.InCardinal(rd)
      | Kind.Call => EVAL StableLog.InCall(rd, 2)
      | Kind.Boolean => EVAL StableLog.InBoolean(rd)
      | Kind.Char => EVAL StableLog.InChar(rd)
      | Kind.Real => EVAL StableLog.InReal(rd)
      | Kind.Longreal => EVAL StableLog.InLongreal(rd)
      | Kind.Ref => EVAL StableLog.InRef(rd)
      END;
      Check(FALSE, "accepted: " & text)
    EXCEPT
      StableLog.Error => Check(TRUE, "")
    END
  END Refused;

(* One record holding every kind, with the values at the ends of their
   ranges. *)
PROCEDURE WriteRecord(wr: Wr.T; list: List) RAISES {StableError.E} =
  BEGIN
    StableLog.OutCall(wr, 2);
    StableLog.OutInteger(wr, FIRST(INTEGER));
    StableLog.OutInteger(wr, LAST(INTEGER));
    StableLog.OutInteger(wr, 0);
    StableLog.OutCardinal(wr, LAST(CARDINAL));
    StableLog.OutBoolean(wr, TRUE);
    StableLog.OutBoolean(wr, FALSE);
    FOR c := FIRST(CHAR) TO LAST(CHAR) DO StableLog.OutChar(wr, c) END;
    StableLog.OutReal(wr, 0.1);
    StableLog.OutReal(wr, LAST(REAL));
    StableLog.OutReal(wr, 1.4E-45);
    StableLog.OutLongreal(wr, 0.1D0);
    StableLog.OutLongreal(wr, FIRST(LONGREAL));
    StableLog.OutLongreal(wr, 4.9D-324);
    StableLog.OutLongreal(wr, NegativeZero());
    StableLog.OutExtended(wr, 1.0X-300);
    StableLog.OutRef(wr, NIL);
    StableLog.OutRef(wr, "a text");
    StableLog.OutRef(wr, list);
    StableLog.OutCallEndMark(wr)
  END WriteRecord;

(* Reads the record back; check tells whether to check the values (a cut
   record only has to raise Error). *)
PROCEDURE ReadRecord(rd: Rd.T; check: BOOLEAN) RAISES {StableLog.Error} =
  VAR
    ints: ARRAY [0 .. 2] OF INTEGER;
    card: CARDINAL;
    bools: ARRAY [0 .. 1] OF BOOLEAN;
    chars := TRUE;
    reals: ARRAY [0 .. 2] OF REAL;
    longs: ARRAY [0 .. 3] OF LONGREAL;
    ext: EXTENDED;
    refs: ARRAY [0 .. 2] OF REFANY;
    call := StableLog.InCall(rd, 2);
  BEGIN
    FOR i := 0 TO 2 DO ints[i] := StableLog.InInteger(rd) END;
    card := StableLog.InCardinal(rd);
    FOR i := 0 TO 1 DO bools[i] := StableLog.InBoolean(rd) END;
    FOR c := FIRST(CHAR) TO LAST(CHAR) DO
      IF StableLog.InChar(rd) # c THEN chars := FALSE END
    END;
    FOR i := 0 TO 2 DO reals[i] := StableLog.InReal(rd) END;
    FOR i := 0 TO 3 DO longs[i] := StableLog.InLongreal(rd) END;
    ext := StableLog.InExtended(rd);
    FOR i := 0 TO 2 DO refs[i] := StableLog.InRef(rd) END;
    IF NOT StableLog.CheckCallEndMark(rd) THEN RAISE StableLog.Error END;
    IF NOT check THEN RETURN END;
    Check(call = 2, "call");
    Check(ints[0] = FIRST(INTEGER) AND ints[1] = LAST(INTEGER) AND ints[2] = 0, "integers");
    Check(card = LAST(CARDINAL), "cardinal");
    Check(bools[0] AND NOT bools[1], "booleans");
    Check(chars, "the 256 characters");
    Check(reals[0] = 0.1 AND reals[1] = LAST(REAL) AND reals[2] = 1.4E-45, "reals");
    Check(Same(longs[0], 0.1D0) AND Same(longs[1], FIRST(LONGREAL))
            AND Same(longs[2], 4.9D-324), "longreals");
    Check(Same(longs[3], NegativeZero()), "negative zero");
    Check(ext = 1.0X-300, "extended");
    Check(refs[0] = NIL, "NIL");
    Check(ISTYPE(refs[1], TEXT) AND Text.Equal(NARROW(refs[1], TEXT), "a text"), "text");
    TYPECASE refs[2] OF
    | List(l) => Check(l.n = 7 AND l.next.n = 8 AND l.next.next = l, "a cycle")
    ELSE
      Check(FALSE, "a cycle's type")
    END
  END ReadRecord;

PROCEDURE Records() =
  VAR
    wr := TextWr.New();
    list := NEW(List, n := 7, next := NEW(List, n := 8));
    log: TEXT;
    cutsRefused := 0;
  BEGIN
    list.next.next := list;
    TRY
      WriteRecord(wr, list)
    EXCEPT
      StableError.E(code) => Check(FALSE, "writing: " & StableError.ToText(code))
    END;
    log := TextWr.ToText(wr);
    TRY
      ReadRecord(TextRd.New(log), TRUE)
    EXCEPT
      StableLog.Error => Check(FALSE, "the whole record is refused")
    END;
    FOR cut := 0 TO Text.Length(log) - 1 DO
      TRY
        ReadRecord(TextRd.New(Text.Sub(log, 0, cut)), FALSE)
      EXCEPT
        StableLog.Error => INC(cutsRefused)
      END
    END;
    Check(cutsRefused = Text.Length(log),
          Fmt.Int(Text.Length(log) - cutsRefused) & " cuts read as a whole record")
  END Records;

PROCEDURE Texts() =
  BEGIN
    CheckText(Kind.Integer, -12, 0.0D0, "i-12;");
    CheckText(Kind.Integer, 0, 0.0D0, "i0;");
    CheckText(Kind.Cardinal, 7, 0.0D0, "n7;");
    CheckText(Kind.Call, 3, 0.0D0, "@3;");
    CheckText(Kind.Boolean, 1, 0.0D0, "t");
    CheckText(Kind.Char, ORD('A'), 0.0D0, "cA");
    CheckText(Kind.Longreal, 0, 1.5D0, "l+3p-1;");
    CheckText(Kind.Longreal, 0, -0.1D0, "l-ccccccccccccdp-55;");
    CheckText(Kind.Longreal, 0, LAST(LONGREAL), "l+1fffffffffffffp971;");
    CheckText(Kind.Longreal, 0, 4.9D-324, "l+1p-1074;");
    CheckText(Kind.Longreal, 0, 0.0D0, "l+0;");
    CheckText(Kind.Longreal, 0, NegativeZero(), "l-0;");
    CheckText(Kind.Real, 0, 1.0D0, "r+1p0;");
    CheckText(Kind.Ref, 0, 0.0D0, Written(Kind.Ref, 0, 0.0D0));
  END Texts;

PROCEDURE Malformed() =
  VAR overflow := Fmt.Int(LAST(INTEGER)) & "0;";
  BEGIN
    Refused("", Kind.Integer);
    Refused("i;", Kind.Integer);
    Refused("i-;", Kind.Integer);
    Refused("i01;", Kind.Integer);
    Refused("i-0;", Kind.Integer);
    Refused("i12", Kind.Integer);
    Refused("i12:", Kind.Integer);
    Refused("i" & overflow, Kind.Integer);
    Refused("i-" & overflow, Kind.Integer);
    Refused("n3;", Kind.Integer);
    Refused("i5;", Kind.Small);
    Refused("i-1;", Kind.Small);
    Refused("n-1;", Kind.Cardinal);
    Refused("i1;", Kind.Cardinal);
    Refused("@3;", Kind.Call);
    Refused("@-1;", Kind.Call);
    Refused("i1;", Kind.Call);
    Refused("x", Kind.Boolean);
    Refused("T", Kind.Boolean);
    Refused("i", Kind.Char);
    Refused("c", Kind.Char);
    Refused("l1p0;", Kind.Longreal);
    Refused("l+2p0;", Kind.Longreal);
    Refused("l+01p0;", Kind.Longreal);
    Refused("l+Ap0;", Kind.Longreal);
    Refused("l+1p0", Kind.Longreal);
    Refused("l+1p-1075;", Kind.Longreal);
    Refused("l+1p1024;", Kind.Longreal);
    Refused("l+20000000000001p0;", Kind.Longreal);
    Refused("l+100000000000001p0;", Kind.Longreal);
    Refused("l+in;", Kind.Longreal);
    Refused("l-nan;", Kind.Longreal);
    Refused("r+3p-1;", Kind.Longreal);
    Refused("r+1000001p0;", Kind.Real);
    Refused("r+1p128;", Kind.Real);
    Refused("r+1p-150;", Kind.Real);
    Refused("p", Kind.Ref);
    Refused("p3:ab", Kind.Ref);
    Refused("p0:", Kind.Ref);
    Refused("p-1:", Kind.Ref);
    Refused("p99999999:", Kind.Ref);
    WITH nil = Written(Kind.Ref, 0, 0.0D0),
         colon = Text.FindChar(nil, ':'),
         bytes = Text.Sub(nil, colon + 1) DO
      (* The frame says one byte more than the pickle has, or one less. *)
      Refused("p" & Fmt.Int(Text.Length(bytes) + 1) & ":" & bytes & "z", Kind.Ref);
      Refused("p" & Fmt.Int(Text.Length(bytes) - 1) & ":"
                & Text.Sub(bytes, 0, Text.Length(bytes) - 1), Kind.Ref)
    END;
    Check(NOT StableLog.CheckCallEndMark(TextRd.New("")), "an end mark at the end");
    Check(NOT StableLog.CheckCallEndMark(TextRd.New("i")), "an end mark that is not one")
  END Malformed;

(* Values that are accepted at the ends of what is allowed. *)
PROCEDURE Bounds() =
  BEGIN
    TRY
      Check(StableLog.InInteger(TextRd.New("i4;"), 0, 4) = 4, "an upper bound");
      Check(StableLog.InInteger(TextRd.New("i0;"), 0, 4) = 0, "a lower bound");
      Check(StableLog.InCall(TextRd.New("@2;"), 2) = 2, "the last method");
      Check(StableLog.InInteger(TextRd.New("i-" & Text.Sub(Fmt.Int(FIRST(INTEGER)), 1) & ";"))
              = FIRST(INTEGER), "FIRST(INTEGER)");
      Check(StableLog.InReal(TextRd.New("r+1p-149;")) > 0.0, "the smallest REAL");
      Check(StableLog.InReal(TextRd.New("r+ffffffp104;")) = LAST(REAL), "the largest REAL")
    EXCEPT
      StableLog.Error => Check(FALSE, "a value at a bound is refused")
    END
  END Bounds;

BEGIN
  Texts();
  Records();
  Malformed();
  Bounds();
  Say(Fmt.Int(checks - failures) & " of " & Fmt.Int(checks) & " checks hold");
  IF failures > 0 THEN Process.Exit(1) END
END Main.
