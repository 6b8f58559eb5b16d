INTERFACE Later;

(* Features of later compilers that the front end does not read yet. *)

PROCEDURE Big(): LONGINT;
PROCEDURE Wide(): WIDECHAR;

END Later.
