INTERFACE Fmt;

TYPE Base = [2 .. 16];
  Align = {Left, Right};

PROCEDURE Int(n: INTEGER; base: Base := 10): TEXT;
PROCEDURE Real(x: REAL; prec: CARDINAL := 6): TEXT;
PROCEDURE LongReal(x: LONGREAL; prec: CARDINAL := 6): TEXT;
PROCEDURE Bool(b: BOOLEAN): TEXT;
PROCEDURE Char(c: CHAR): TEXT;
PROCEDURE Pad(t: TEXT; length: CARDINAL; padChar: CHAR := ' '; align := Align.Right): TEXT;
PROCEDURE F(fmt: TEXT; t1, t2, t3: TEXT := NIL): TEXT;

END Fmt.
