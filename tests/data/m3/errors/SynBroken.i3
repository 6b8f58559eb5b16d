(* Several unrelated mistakes; each gives one message and the rest is read. *)
INTERFACE SynBroken;

IMPORT Thread,; (* ERROR "expected identifier" *)

TYPE
  T = OBJECT METHODS m(: INTEGER) END; (* ERROR "found ':'" *)
  U = ARRAY [0 .. 9 OF CHAR; (* ERROR "expected ']'" *)
  V = {Red, Green,}; (* ERROR "expected identifier" *)
  W = PROCEDURE (x: INTEGER) RAISES Thread.Alerted; (* ERROR "found 'Thread'" *)
  X = BITS FOR INTEGER; (* ERROR "found FOR" *)
  Ok = RECORD a, b: INTEGER END;

CONST K = ; (* ERROR "found ';'" *)

END SynBroken.
