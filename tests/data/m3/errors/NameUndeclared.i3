INTERFACE NameUndeclared;

IMPORT Thread;

TYPE
  Color = {Red, Green};
  A = Missing; (* ERROR "undeclared identifier 'Missing'" *)
  R = RECORD f: INTEGER; g: Nowhere END; (* ERROR "undeclared identifier 'Nowhere'" *)
  O = OBJECT METHODS m(x: Lost) END; (* ERROR "undeclared identifier 'Lost'" *)

CONST
  C = Unknown + 1; (* ERROR "undeclared identifier 'Unknown'" *)
  D = Color.Purple; (* ERROR "Purple" *)

EXCEPTION E(Gone); (* ERROR "undeclared identifier 'Gone'" *)

PROCEDURE P(x: Thread.Nope); (* ERROR "'Nope' is not declared in interface 'Thread'" *)
PROCEDURE Q() RAISES {NoSuch}; (* ERROR "undeclared identifier 'NoSuch'" *)

VAR v: Absent; (* ERROR "undeclared identifier 'Absent'" *)

END NameUndeclared.
