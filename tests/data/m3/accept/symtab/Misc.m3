MODULE Misc;

(* Comments (* nest *) here. *)

IMPORT Word;

CONST
  N = 4;
  Neg = -3;
  Cmp = Compare;
  Big = 1.0E+10;
  Small = 3.0D-3;
  Tiny = 1.0e-5;
  Octal = '\377';
  Ff = "\f\r\"";
  Joined = "a" & "b" & Ff;

TYPE
  Vec = ARRAY [0 .. N - 1] OF INTEGER;
  Row = ARRAY [0 .. 1] OF BITS 8 FOR [0 .. 255];
  List = REF RECORD v: INTEGER; next: List END;
  Cmpf = PROCEDURE (a, b: INTEGER): [-1 .. 1];

PROCEDURE Compare(a, b: INTEGER): [-1 .. 1] =
  BEGIN
    IF a < b THEN RETURN -1 END;
    RETURN ORD(a > b)
  END Compare;

PROCEDURE P(VALUE x: INTEGER; READONLY a: ARRAY OF INTEGER): INTEGER =
  VAR v := Vec{1, 2, 3, 4}; k := Kind.A; r: Row; c := Octal; f: Cmpf := Cmp; l: List := NIL;
  BEGIN
    CASE x OF
    | -10 .. Neg => x := 0
    | -2 .. -1, 0 => x := 1;
    ELSE
    END;
    k := MIN(k, Kind.C);
    INC(k);
    x := x + ORD(FIRST(Kind)) + VAL(x, CARDINAL) + NUMBER(a) + ORD(c);
    r[0] := 255;
    WHILE TRUE DO
      LOOP
        IF x > 100 THEN EXIT END;
        INC(x, ABS(-2));
      END;
      EXIT;
    END;
    IF f(x, 2) = 0 AND Word.LT(x, 3) THEN
      x := TRUNC(ABS(-2.0) * FLOAT(x) + FLOAT(Tiny, REAL));
    END;
    l := NEW(List, v := x, next := l);
    IF Big > 0.0 AND Small > 0.0D0 AND Joined # NIL THEN RETURN x + v[N - 1] + l.v END;
    FOR i := 0 TO LAST(a) DO
      TRY
        IF a[i] < 0 THEN RETURN i END;
      FINALLY
        INC(x);
      END;
    END;
    RETURN P(x, SUBARRAY(v, 1, 2)) + P(0, Vec{0, ..}) + P(1, ARRAY OF INTEGER{1, 2});
  END P;

BEGIN
  <* NOWARN *> <* UNKNOWNPRAGMA foo bar *>
  EVAL P(1, Vec{1, 2, 3, 4});
END Misc.
