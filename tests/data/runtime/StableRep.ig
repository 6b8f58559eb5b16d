GENERIC INTERFACE StableRep(I);

(* The representation of a stable I.T: where its updates are logged and the
   procedures that reopen the log and write a checkpoint. The module
   generated for I.T reveals its T as a subtype of Public. *)

IMPORT Rd, Wr, StableError;

TYPE
  Public = I.T OBJECT
    lm: REFANY;            (* the log manager; NIL while calls are not logged *)
    log: Wr.T;             (* the writer of logged calls *)
    forceToDisk: BOOLEAN;  (* TRUE: every logged call is flushed at its end *)
    nm: TEXT;              (* the directory of the log *)
  METHODS
    flushLog() RAISES {StableError.E};
    replayLog(log: Rd.T);
  END;

PROCEDURE ReOpenLog(self: Public) RAISES {StableError.E};
PROCEDURE Checkpoint(self: Public) RAISES {StableError.E};

END StableRep.
