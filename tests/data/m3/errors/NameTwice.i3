INTERFACE NameTwice;

IMPORT Thread;

CONST A = 1;

TYPE
  A = INTEGER; (* ERROR "'A'" *)
  B = CHAR;
  Thread = REF INTEGER; (* ERROR "'Thread'" *)
  E = {X, Y, X}; (* ERROR "'X'" *)
  R = RECORD f: INTEGER; f: CHAR END; (* ERROR "'f'" *)
  O = OBJECT m: INTEGER METHODS m() END; (* ERROR "'m'" *)

EXCEPTION B; (* ERROR "'B'" *)

PROCEDURE P(a: INTEGER; a: CHAR); (* ERROR "'a'" *)
PROCEDURE Q();
PROCEDURE Q(); (* ERROR "'Q'" *)

END NameTwice.
