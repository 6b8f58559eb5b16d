MODULE StableLog;

(* The encoding is described in the interface. Writers build each token as
   one text; readers take one character at a time and check every one, so
   that whatever the bytes of a damaged log are, reading it ends in Error
   and never in another failure. *)

IMPORT Rd, Wr, Thread, Text, TextRd, TextWr, Fmt, Pickle, StableError;

CONST
  EndMark = '\n';
  (* Powers of two, exactly representable. A mantissa below 2^53 does not
     fit an INTEGER: it is taken apart as hi * 2^28 + lo. *)
  Two20 = 1048576.0D0;
  Two28 = 268435456.0D0;
  Two32 = 4294967296.0D0;
  Two52 = 4503599627370496.0D0;
  Two53 = 9007199254740992.0D0;
  HalfOfTwo28 = 134217728;
  (* The largest LONGREAL is below 2^MaxBits; the smallest above zero is
     2^MinExponent. *)
  MaxBits = 1024;
  MinExponent = -1074;
  (* A pickle is read in pieces of this size, so that a damaged length does
     not ask for more memory than the log holds. *)
  Piece = 4096;

(* Output *)

PROCEDURE Put(log: Wr.T; t: TEXT) RAISES {StableError.E} =
  BEGIN
    TRY
      Wr.PutText(log, t)
    EXCEPT
    | Wr.Failure(reasons) =>
        RAISE StableError.E(StableError.Code("can not write the log", reasons))
    | Thread.Alerted =>
        RAISE StableError.E(StableError.Code("interrupted while writing the log"))
    END
  END Put;

PROCEDURE OutCall(log: Wr.T; m: INTEGER) RAISES {StableError.E} =
  BEGIN
    Put(log, "@" & Fmt.Int(m) & ";")
  END OutCall;

PROCEDURE OutCallEndMark(log: Wr.T) RAISES {StableError.E} =
  BEGIN
    Put(log, Text.FromChar(EndMark))
  END OutCallEndMark;

PROCEDURE OutChar(log: Wr.T; c: CHAR) RAISES {StableError.E} =
  BEGIN
    Put(log, "c" & Text.FromChar(c))
  END OutChar;

PROCEDURE OutBoolean(log: Wr.T; b: BOOLEAN) RAISES {StableError.E} =
  BEGIN
    IF b THEN Put(log, "t") ELSE Put(log, "f") END
  END OutBoolean;

PROCEDURE OutInteger(log: Wr.T; i: INTEGER) RAISES {StableError.E} =
  BEGIN
    Put(log, "i" & Fmt.Int(i) & ";")
  END OutInteger;

PROCEDURE OutCardinal(log: Wr.T; c: CARDINAL) RAISES {StableError.E} =
  BEGIN
    Put(log, "n" & Fmt.Int(c) & ";")
  END OutCardinal;

PROCEDURE OutReal(log: Wr.T; r: REAL) RAISES {StableError.E} =
  BEGIN
    Put(log, "r" & RealText(FLOAT(r, LONGREAL)))
  END OutReal;

PROCEDURE OutLongreal(log: Wr.T; r: LONGREAL) RAISES {StableError.E} =
  BEGIN
    Put(log, "l" & RealText(r))
  END OutLongreal;

PROCEDURE OutExtended(log: Wr.T; r: EXTENDED) RAISES {StableError.E} =
  BEGIN
    Put(log, "x" & RealText(FLOAT(r, LONGREAL)))
  END OutExtended;

(* The pickle is made first so that its length can go before it. *)
PROCEDURE OutRef(log: Wr.T; r: REFANY) RAISES {StableError.E} =
  VAR buf := TextWr.New();
  BEGIN
    TRY
      Pickle.Write(buf, r)
    EXCEPT
    | Pickle.Error(msg) =>
        RAISE StableError.E(StableError.Code("can not pickle a logged reference: " & msg))
    | Wr.Failure(reasons) =>
        RAISE StableError.E(StableError.Code("can not pickle a logged reference", reasons))
    | Thread.Alerted =>
        RAISE StableError.E(StableError.Code("interrupted while pickling a logged reference"))
    END;
    WITH bytes = TextWr.ToText(buf) DO
      Put(log, "p" & Fmt.Int(Text.Length(bytes)) & ":");
      Put(log, bytes)
    END
  END OutRef;

(* The text of a real after its kind letter, exact (see the interface). The
   sign of a zero cannot be told by comparisons: its formatted text shows
   it. *)
PROCEDURE RealText(x: LONGREAL): TEXT =
  VAR
    sign := "+";
    a := x;
    e := 0;
    hi, lo: INTEGER;
  BEGIN
    IF x # x THEN RETURN "nan;" END;
    IF x < 0.0D0 OR x = 0.0D0 AND Text.GetChar(Fmt.LongReal(x), 0) = '-' THEN
      sign := "-";
      a := -x
    END;
    IF a = 0.0D0 THEN RETURN sign & "0;" END;
    IF a > LAST(LONGREAL) THEN RETURN sign & "inf;" END;
    (* Scaling by powers of two is exact here: a stays far from both ends of
       the range. Afterwards 2^52 <= a < 2^53 and a is an integer, the
       significant bits of x. *)
    WHILE a >= Two53 * Two32 DO a := a / Two32; INC(e, 32) END;
    WHILE a >= Two53 DO a := a / 2.0D0; INC(e) END;
    WHILE a < Two20 DO a := a * Two32; DEC(e, 32) END;
    WHILE a < Two52 DO a := a * 2.0D0; DEC(e) END;
    hi := FLOOR(a / Two28);
    lo := FLOOR(a - FLOAT(hi, LONGREAL) * Two28);
    (* An odd mantissa makes the text of each value unique. *)
    WHILE lo MOD 2 = 0 DO
      lo := lo DIV 2 + hi MOD 2 * HalfOfTwo28;
      hi := hi DIV 2;
      INC(e)
    END;
    IF hi = 0 THEN
      RETURN sign & Hex(lo, 1) & "p" & Fmt.Int(e) & ";"
    ELSE
      RETURN sign & Hex(hi, 1) & Hex(lo, 7) & "p" & Fmt.Int(e) & ";"
    END
  END RealText;

(* n >= 0 in lower-case hexadecimal, with leading zeros to at least width
   digits. *)
PROCEDURE Hex(n: INTEGER; width: CARDINAL): TEXT =
  VAR t := "";
  BEGIN
    REPEAT
      t := Text.FromChar(Text.GetChar("0123456789abcdef", n MOD 16)) & t;
      n := n DIV 16
    UNTIL n = 0 AND Text.Length(t) >= width;
    RETURN t
  END Hex;

(* Input *)

PROCEDURE Get(log: Rd.T): CHAR RAISES {Error} =
  BEGIN
    TRY
      RETURN Rd.GetChar(log)
    EXCEPT
      Rd.EndOfFile, Rd.Failure, Thread.Alerted => RAISE Error
    END
  END Get;

PROCEDURE Expect(log: Rd.T; t: TEXT) RAISES {Error} =
  BEGIN
    FOR i := 0 TO Text.Length(t) - 1 DO
      IF Get(log) # Text.GetChar(t, i) THEN RAISE Error END
    END
  END Expect;

(* A decimal integer ended by term: an optional minus, then digits without a
   leading zero. The value is gathered negated, since the negative range is
   the larger one. *)
PROCEDURE GetInteger(log: Rd.T; term: CHAR): INTEGER RAISES {Error} =
  CONST
    MinDiv10 = -(LAST(INTEGER) DIV 10);
    MinLastDigit = MinDiv10 * 10 - FIRST(INTEGER);
  VAR
    c := Get(log);
    negative := c = '-';
    negated := 0;
    digits := 0;
    d: INTEGER;
  BEGIN
    IF negative THEN c := Get(log) END;
    WHILE '0' <= c AND c <= '9' DO
      d := ORD(c) - ORD('0');
      IF digits > 0 AND negated = 0
           OR negated < MinDiv10
           OR negated = MinDiv10 AND d > MinLastDigit THEN
        RAISE Error
      END;
      negated := negated * 10 - d;
      INC(digits);
      c := Get(log)
    END;
    IF digits = 0 OR c # term THEN RAISE Error END;
    IF negative THEN
      IF negated = 0 THEN RAISE Error END;
      RETURN negated
    END;
    IF negated = FIRST(INTEGER) THEN RAISE Error END;
    RETURN -negated
  END GetInteger;

PROCEDURE InCall(log: Rd.T; max: INTEGER): INTEGER RAISES {Error} =
  BEGIN
    Expect(log, "@");
    WITH m = GetInteger(log, ';') DO
      IF m < 0 OR m > max THEN RAISE Error END;
      RETURN m
    END
  END InCall;

PROCEDURE CheckCallEndMark(log: Rd.T): BOOLEAN =
  BEGIN
    TRY
      RETURN Get(log) = EndMark
    EXCEPT
      Error => RETURN FALSE
    END
  END CheckCallEndMark;

PROCEDURE InChar(log: Rd.T): CHAR RAISES {Error} =
  BEGIN
    Expect(log, "c");
    RETURN Get(log)
  END InChar;

PROCEDURE InBoolean(log: Rd.T): BOOLEAN RAISES {Error} =
  BEGIN
    CASE Get(log) OF
    | 't' => RETURN TRUE
    | 'f' => RETURN FALSE
    ELSE
      RAISE Error
    END
  END InBoolean;

PROCEDURE InInteger(log: Rd.T; min := FIRST(INTEGER); max := LAST(INTEGER)): INTEGER
  RAISES {Error} =
  BEGIN
    Expect(log, "i");
    WITH i = GetInteger(log, ';') DO
      IF i < min OR i > max THEN RAISE Error END;
      RETURN i
    END
  END InInteger;

PROCEDURE InCardinal(log: Rd.T): CARDINAL RAISES {Error} =
  BEGIN
    Expect(log, "n");
    WITH c = GetInteger(log, ';') DO
      IF c < 0 THEN RAISE Error END;
      RETURN c
    END
  END InCardinal;

PROCEDURE InReal(log: Rd.T): REAL RAISES {Error} =
  VAR
    x := GetReal(log, "r");
    r: REAL;
  BEGIN
    IF x # x THEN RETURN FLOAT(x, REAL) END;
    IF ABS(x) > FLOAT(LAST(REAL), LONGREAL) AND ABS(x) <= LAST(LONGREAL) THEN
      RAISE Error
    END;
    r := FLOAT(x, REAL);
    IF FLOAT(r, LONGREAL) # x THEN RAISE Error END;
    RETURN r
  END InReal;

PROCEDURE InLongreal(log: Rd.T): LONGREAL RAISES {Error} =
  BEGIN
    RETURN GetReal(log, "l")
  END InLongreal;

PROCEDURE InExtended(log: Rd.T): EXTENDED RAISES {Error} =
  BEGIN
    RETURN FLOAT(GetReal(log, "x"), EXTENDED)
  END InExtended;

(* A real in the form RealText writes, after its kind letter. Only the
   canonical form is accepted: every value has one text and every text
   read is a value. *)
PROCEDURE GetReal(log: Rd.T; kind: TEXT): LONGREAL RAISES {Error} =
  VAR
    negative: BOOLEAN;
    c: CHAR;
    m, t := 0.0D0;
    digits, d, last, bits, e: INTEGER;
  BEGIN
    Expect(log, kind);
    CASE Get(log) OF
    | 'n' => Expect(log, "an;"); RETURN NaN()
    | '+' => negative := FALSE
    | '-' => negative := TRUE
    ELSE
      RAISE Error
    END;
    c := Get(log);
    IF c = '0' THEN Expect(log, ";"); RETURN Zero(negative) END;
    IF c = 'i' THEN Expect(log, "nf;"); RETURN Infinity(negative) END;
    digits := 0;
    LOOP
      d := HexDigit(c);
      IF d < 0 THEN EXIT END;
      IF digits = 0 AND d = 0 OR digits = 14 THEN RAISE Error END;
      m := m * 16.0D0 + FLOAT(d, LONGREAL);
      last := d;
      INC(digits);
      c := Get(log)
    END;
    IF digits = 0 OR c # 'p' OR last MOD 2 = 0 OR m >= Two53 THEN RAISE Error END;
    e := GetInteger(log, ';');
    (* m < 2^bits *)
    bits := 0;
    t := m;
    WHILE t >= 1.0D0 DO t := t / 2.0D0; INC(bits) END;
    IF e < MinExponent OR e > MaxBits - bits THEN RAISE Error END;
    (* Every step gives a value the result's bits fit, so it is exact. *)
    WHILE e >= 32 DO m := m * Two32; DEC(e, 32) END;
    WHILE e > 0 DO m := m * 2.0D0; DEC(e) END;
    WHILE e <= -32 DO m := m / Two32; INC(e, 32) END;
    WHILE e < 0 DO m := m / 2.0D0; INC(e) END;
    IF negative THEN RETURN -m END;
    RETURN m
  END GetReal;

PROCEDURE HexDigit(c: CHAR): INTEGER =
  BEGIN
    CASE c OF
    | '0' .. '9' => RETURN ORD(c) - ORD('0')
    | 'a' .. 'f' => RETURN ORD(c) - ORD('a') + 10
    ELSE
      RETURN -1
    END
  END HexDigit;

(* The values that no arithmetic on finite operands reaches exactly are
   made when a log holds them; the operands are variables so that nothing
   is folded as a constant. Where real overflow is a checked error (as in
   m3run), no program can have logged an infinity or a NaN, and a damaged
   log that spells one ends in that check. *)
PROCEDURE Zero(negative: BOOLEAN): LONGREAL =
  VAR z := 0.0D0;
  BEGIN
    IF negative THEN RETURN -z END;
    RETURN z
  END Zero;

PROCEDURE Infinity(negative: BOOLEAN): LONGREAL =
  VAR huge := LAST(LONGREAL);
  BEGIN
    IF negative THEN huge := -huge END;
    RETURN huge * 2.0D0
  END Infinity;

PROCEDURE NaN(): LONGREAL =
  VAR inf := Infinity(FALSE);
  BEGIN
    RETURN inf - inf
  END NaN;

(* A pickle must fill its bytes exactly: a pickle shorter than its length
   says, or one that reads past it, is a damaged log. *)
PROCEDURE InRef(log: Rd.T): REFANY RAISES {Error} =
  VAR
    rd: Rd.T;
    r: REFANY;
  BEGIN
    Expect(log, "p");
    WITH n = GetInteger(log, ':') DO
      IF n < 0 THEN RAISE Error END;
      rd := TextRd.New(GetBytes(log, n))
    END;
    TRY
      r := Pickle.Read(rd);
      IF NOT Rd.EOF(rd) THEN RAISE Error END
    EXCEPT
      Pickle.Error, Rd.EndOfFile, Rd.Failure, Thread.Alerted => RAISE Error
    END;
    RETURN r
  END InRef;

(* The next n bytes of the log, read in pieces so that a damaged length is
   found at the log's end instead of asking for its memory first. *)
PROCEDURE GetBytes(log: Rd.T; n: CARDINAL): TEXT RAISES {Error} =
  VAR
    bytes := TextWr.New();
    piece: TEXT;
  BEGIN
    TRY
      WHILE n > 0 DO
        piece := Rd.GetText(log, MIN(n, Piece));
        IF Text.Length(piece) = 0 THEN RAISE Error END;
        Wr.PutText(bytes, piece);
        DEC(n, Text.Length(piece))
      END
    EXCEPT
      Rd.Failure, Wr.Failure, Thread.Alerted => RAISE Error
    END;
    RETURN TextWr.ToText(bytes)
  END GetBytes;

BEGIN
END StableLog.
