(* Turning values into text.  Every option has a default, so a caller
   names only the ones it changes. *)

INTERFACE Fmt;

IMPORT Style, Wr, Thread;
FROM Style IMPORT Align, Flag, Flags, Base;

TYPE
  Padder = PROCEDURE (t: TEXT; width: CARDINAL; c: CHAR): TEXT;
  Options = RECORD
    width: CARDINAL := 0;
    align := Align.Right;
    fill := ' ';
    base: Base := Style.Decimal;
    flags := Flags{Flag.Sign};
    prefix: TEXT := "";
    pad: Padder := Style.Pad;
    digits := ARRAY [0 .. 1] OF CHAR{'0', ..};
  END;
  RealStyle = {Fix, Sci, Auto};
  Writer = OBJECT
    wr: Wr.T := NIL;
    opts := Options{};
  METHODS
    text(t: TEXT) RAISES {Wr.Failure, Thread.Alerted} := PutText;
    int(n: INTEGER; base: Base := 10; READONLY o := DefaultOptions)
      RAISES {Wr.Failure, Thread.Alerted};
    real(x: REAL; style := RealStyle.Auto; prec: [0 .. 17] := 6)
      RAISES {Wr.Failure, Thread.Alerted};
  END;

CONST
  DefaultOptions = Options{};
  Hex = Options{base := 16, flags := Flags{Flag.Upper, Flag.Zero}, prefix := "16_"};
  Centred = Options{width := 20, align := Align.Centre, fill := '.', pad := Style.Pad};
  Tab = '\t';
  Quote = '\'';
  Nl = "\n";
  Crlf = "\r" & Nl;
  Bell = '\007';
  Backslash = "\\";
  Escapes = "\t\r\f\"\\\101";
  Separators = SET OF CHAR{' ', Tab, ',', ';', '\n'};
  Digits = SET OF CHAR{'0' .. '9'};
  Letters = SET OF CHAR{'a' .. 'z', 'A' .. 'Z', '_'};
  Huge = 1.0E38;
  Tiny = 1.0D-300;
  Ext = 2.5X1;
  Half = 1.0 / 2.0;
  MaxWidth = 16_7FFF;
  Neg = -(MaxWidth + 1) DIV 3;
  NegMod = -7 MOD 2;

PROCEDURE PutText(self: Writer; t: TEXT) RAISES {Wr.Failure, Thread.Alerted};
PROCEDURE Int(n: INTEGER; base: Base := 10): TEXT;
PROCEDURE Unsigned(n: INTEGER; base: Base := 16; upper := TRUE): TEXT;
PROCEDURE Bool(b: BOOLEAN): TEXT;
PROCEDURE Char(c: CHAR): TEXT;
PROCEDURE Real(x: REAL; style := RealStyle.Auto; prec: CARDINAL := 6;
               literal := FALSE): TEXT;
PROCEDURE LongReal(x: LONGREAL; style := RealStyle.Auto;
                   prec: CARDINAL := 6; literal := FALSE): TEXT;
PROCEDURE Extended(x: EXTENDED; style := RealStyle.Sci): TEXT;
PROCEDURE Pad(t: TEXT; width: CARDINAL; padChar := ' ';
              align := Align.Right): TEXT;
PROCEDURE Padded(t: TEXT; READONLY opts := DefaultOptions;
                 pad: Padder := Style.Pad): TEXT;
PROCEDURE F(fmt: TEXT; t1, t2, t3, t4, t5: TEXT := NIL): TEXT;
PROCEDURE FN(fmt: TEXT; READONLY texts: ARRAY OF TEXT): TEXT;
PROCEDURE Set(s: Flags; READONLY names := ARRAY Flag OF TEXT{"s", "sp", "z", "u", "g"}): TEXT;
PROCEDURE Chars(READONLY cs := Separators): TEXT;
PROCEDURE New(wr: Wr.T; READONLY opts := Options{width := 8}; flags := Style.Plain): Writer;

END Fmt.
