(* The generic imports one of its own instances. *)
GENERIC INTERFACE G(A);

IMPORT Inst; (* ERROR "cycle" *)

TYPE T = A.T;

END G.
