INTERFACE Integer;
CONST Brand = "Integer";
TYPE T = INTEGER;
PROCEDURE Compare(a, b: T): [-1 .. 1];
PROCEDURE Equal(a, b: T): BOOLEAN;
END Integer.
