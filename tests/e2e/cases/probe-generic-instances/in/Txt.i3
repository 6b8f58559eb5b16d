INTERFACE Txt;
IMPORT Text;
CONST Brand = "Txt";
TYPE T = Text.T;
PROCEDURE Compare(a, b: T): [-1 .. 1];
END Txt.
