INTERFACE StableError;

(* Failures of the stable storage under a log: the reasons are those of the
   system calls that failed, after a line saying what was being done. *)

IMPORT AtomList;

EXCEPTION E(AtomList.T);

(* Ends the program with the message; a failed log cannot be continued. *)
PROCEDURE Halt(msg: TEXT);

(* The reasons of code joined by ": ", first to last. *)
PROCEDURE ToText(code: AtomList.T): TEXT;

(* The code of a failure: what was being done, then the reasons of the
   system call that failed (NIL when there were none). *)
PROCEDURE Code(doing: TEXT; reasons: AtomList.T := NIL): AtomList.T;

END StableError.
