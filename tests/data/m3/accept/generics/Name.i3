(* Names compared by their text. *)
INTERFACE Name;

IMPORT Word;

TYPE T = TEXT;

CONST Brand = "Name";

PROCEDURE Equal(a, b: T): BOOLEAN;
PROCEDURE Hash(a: T): Word.T;

END Name.
