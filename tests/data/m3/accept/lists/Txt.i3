INTERFACE Txt;

IMPORT Word;

TYPE T = TEXT;

CONST Brand = "Txt";

PROCEDURE Equal(a, b: T): BOOLEAN;
PROCEDURE Compare(a, b: T): [-1 .. 1];
PROCEDURE Hash(a: T): Word.T;

END Txt.
