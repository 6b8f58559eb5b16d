INTERFACE StableLogManager;

(* The files of a stable object in its directory: the checkpoint, a pickle
   of the object, and the log of the calls made since. Each checkpoint
   starts a new generation of the log and names it: a crash at any moment of
   a checkpoint leaves either the old checkpoint with its log or the new one
   with its own, and never an old log to replay onto a newer checkpoint.

     checkpoint       "stable checkpoint" and a line feed, then as in
                      StableLog: the generation (a CARDINAL), the object
                      (a reference)
     checkpoint.tmp   the next checkpoint while it is written
     log.G            the calls logged after checkpoint G *)

IMPORT Rd, Wr, StableError;

TYPE T <: REFANY;

(* The manager of a new stable object in dir, made when missing; E when dir
   holds a checkpoint already, which would be lost. *)
PROCEDURE Create(dir: TEXT): T RAISES {StableError.E};

(* A manager without a directory, for an object whose log is a writer the
   program gives (in memory, say): checkpoints and reopening are refused. *)
PROCEDURE InMemory(): T;

(* The manager of the stable object in dir, and in obj the object of its
   checkpoint. *)
PROCEDURE Recover(dir: TEXT; VAR obj: REFANY): T RAISES {StableError.E};

(* A reader of the log of the current checkpoint for its replay (empty when
   nothing was logged); EndReplay closes it and notes whether the replay
   read it to its end. *)
PROCEDURE OpenReplay(lm: T): Rd.T RAISES {StableError.E};
PROCEDURE EndReplay(lm: T; rd: Rd.T);

(* Closes log, the writer of the current log (when not NIL), writes obj as
   the next checkpoint and starts its empty log, whose writer it leaves in
   log. The previous log is removed, unless a replay stopped before its end:
   then it is kept for whoever looks into the damage. On a failure log is
   NIL once it was closed. *)
PROCEDURE Checkpoint(lm: T; obj: REFANY; VAR log: Wr.T) RAISES {StableError.E};

(* A writer appending to the log of the current checkpoint. *)
PROCEDURE AppendLog(lm: T): Wr.T RAISES {StableError.E};

PROCEDURE Flush(log: Wr.T) RAISES {StableError.E};
PROCEDURE Close(log: Wr.T) RAISES {StableError.E};

END StableLogManager.
