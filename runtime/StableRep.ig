GENERIC INTERFACE StableRep(I);

(* The representation of a stable I.T: where its updates are logged and the
   procedures that reopen the log and write a checkpoint. The module
   generated for I.T reveals its T as a subtype of Public.

   A program makes an object stable with Open, which writes its first
   checkpoint in a directory; every update call is then logged there
   before it runs. After a crash, Recover reads the last checkpoint and
   replays the calls logged since. *)

IMPORT Rd, Wr, StableError;

TYPE
  Public = I.T OBJECT
    lm: REFANY;            (* the log manager; NIL while calls are not logged *)
    log: Wr.T;             (* the writer of logged calls *)
    forceToDisk: BOOLEAN;  (* TRUE: every logged call is flushed at its end *)
    nm: TEXT;              (* the directory of the log *)
  METHODS
    flushLog() RAISES {StableError.E} := FlushLog;
    replayLog(log: Rd.T);
  END;

PROCEDURE ReOpenLog(self: Public) RAISES {StableError.E};
PROCEDURE Checkpoint(self: Public) RAISES {StableError.E};

(* Writes the log's buffered calls through; the default of flushLog. *)
PROCEDURE FlushLog(self: Public) RAISES {StableError.E};

(* Makes self stable in dir, made when missing: writes its state as the
   first checkpoint and logs its update calls from now on. E when dir holds
   a stable object already. *)
PROCEDURE Open(self: Public; dir: TEXT; forceToDisk := TRUE)
  RAISES {StableError.E};

(* The object of the checkpoint in dir with the calls logged after it
   replayed, logging again; its state is written as a new checkpoint at
   once, so that a call cut short by the crash is left behind. *)
PROCEDURE Recover(dir: TEXT; forceToDisk := TRUE): Public
  RAISES {StableError.E};

(* Logs self's update calls to log, a writer of the program's (in memory,
   say), with no directory: for a test that replays them; Checkpoint is
   refused. *)
PROCEDURE LogTo(self: Public; log: Wr.T);

(* Ends the logging of self's calls; its directory keeps the last
   checkpoint and the calls logged since. *)
PROCEDURE Close(self: Public) RAISES {StableError.E};

END StableRep.
