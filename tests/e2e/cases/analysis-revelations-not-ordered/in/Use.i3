INTERFACE Use;

(* Obj.T is revealed below B1 in R1 and below B2 in R2, siblings: neither
   revelation is the best known supertype, and under ANY the methods of the
   other would never be logged. *)

IMPORT Obj, R1, R2;

END Use.
