INTERFACE Words;

IMPORT Rd, Thread;

TYPE
  Class = {Letter, Digit, Blank, Quote, Other};
  Counts = ARRAY Class OF CARDINAL;
  Stats = RECORD
    lines, words, chars: CARDINAL := 0;
    byClass := Counts{0, ..};
    longest: TEXT := "";
  END;

CONST
  Letters = SET OF CHAR{'a' .. 'z', 'A' .. 'Z', '_'};
  Digits = SET OF CHAR{'0' .. '9'};
  Blanks = SET OF CHAR{' ', '\t', '\n', '\r', '\f', '\012'};
  Alnum = Letters + Digits;

PROCEDURE ClassOf(c: CHAR): Class;
PROCEDURE Count(rd: Rd.T; VAR st: Stats) RAISES {Rd.Failure, Thread.Alerted};
PROCEDURE Upper(t: TEXT): TEXT;
PROCEDURE Split(t: TEXT; sep: CHAR := ','): REF ARRAY OF TEXT;
PROCEDURE Escape(t: TEXT): TEXT;

END Words.
