(* Word operations over the representation Rep. *)
GENERIC INTERFACE Word(Rep);

TYPE T = Rep.T;

CONST
  Size = Rep.Size;
  Half = Rep.Size DIV 2;  (* only this instance has it *)

PROCEDURE Plus(x, y: T): T;
PROCEDURE And(x, y: T): T;
PROCEDURE Shift(x: T; n: INTEGER): T;
PROCEDURE Extract(x: T; i, n: CARDINAL): T;

END Word.
