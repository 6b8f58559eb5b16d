MODULE Integer;

IMPORT Word;

PROCEDURE Equal(a, b: T): BOOLEAN =
  BEGIN
    RETURN a = b
  END Equal;

PROCEDURE Compare(a, b: T): [-1 .. 1] =
  BEGIN
    IF a < b THEN RETURN -1 ELSIF a > b THEN RETURN 1 ELSE RETURN 0 END
  END Compare;

PROCEDURE Hash(a: T): Word.T =
  BEGIN
    RETURN Word.Times(a, 16_9E3779B9)
  END Hash;

BEGIN
END Integer.
