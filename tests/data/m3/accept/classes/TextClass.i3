(* What text subclasses see of TEXT. *)
INTERFACE TextClass;

CONST Brand = "Text-1.0";

REVEAL
  TEXT = BRANDED Brand OBJECT
  METHODS
    get_info(VAR info: Info);
    get_char(i: CARDINAL): CHAR := GetChar;
    get_chars(VAR a: ARRAY OF CHAR; start: CARDINAL);
  END;

TYPE
  Info = RECORD
    start: ADDRESS;
    length: CARDINAL;
    wide: BOOLEAN;
  END;

PROCEDURE GetChar(t: TEXT; i: CARDINAL): CHAR;

END TextClass.
