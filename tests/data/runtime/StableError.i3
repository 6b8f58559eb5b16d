INTERFACE StableError;

(* Failures of the stable storage under a log: the reasons are those of the
   system calls that failed. *)

IMPORT AtomList;

EXCEPTION E(AtomList.T);

(* Ends the program with the message; a failed log cannot be continued. *)
PROCEDURE Halt(msg: TEXT);

PROCEDURE ToText(code: AtomList.T): TEXT;

END StableError.
