MODULE Txt;

IMPORT Text, Word;

PROCEDURE Equal(a, b: T): BOOLEAN =
  BEGIN
    RETURN Text.Equal(a, b)
  END Equal;

PROCEDURE Compare(a, b: T): [-1 .. 1] =
  BEGIN
    RETURN Text.Compare(a, b)
  END Compare;

PROCEDURE Hash(a: T): Word.T =
  BEGIN
    RETURN Text.Hash(a)
  END Hash;

BEGIN
END Txt.
