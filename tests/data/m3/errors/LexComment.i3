INTERFACE LexComment;

CONST A = 1;  (* a closed comment *)

(* this one (* nests *) but never closes (* ERROR "unterminated comment" *)

CONST B = 2;

END LexComment.
