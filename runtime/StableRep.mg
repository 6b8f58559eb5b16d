GENERIC MODULE StableRep(I);

(* The log's writer and manager are not part of an object's state: they are
   NIL while the object is pickled, and set again after a recovery. *)

IMPORT Rd, StableError, StableLogManager;

PROCEDURE ReOpenLog(self: Public) RAISES {StableError.E} =
  BEGIN
    IF self.lm # NIL AND self.log = NIL THEN
      self.log := StableLogManager.AppendLog(self.lm)
    END
  END ReOpenLog;

(* The current log is closed first: the calls in it are complete. When the
   checkpoint fails, the log stays closed and the next logged call reopens
   it (ReOpenLog): the old checkpoint and its log still count. *)
PROCEDURE Checkpoint(self: Public) RAISES {StableError.E} =
  VAR
    lm := self.lm;
    log := self.log;
  BEGIN
    IF lm = NIL THEN
      RAISE StableError.E(StableError.Code(
              "a checkpoint of an object without a log"))
    END;
    self.lm := NIL;
    self.log := NIL;
    TRY
      IF log # NIL THEN StableLogManager.Close(log) END;
      self.log := StableLogManager.Checkpoint(lm, self)
    FINALLY
      self.lm := lm
    END
  END Checkpoint;

PROCEDURE FlushLog(self: Public) RAISES {StableError.E} =
  BEGIN
    IF self.log # NIL THEN StableLogManager.Flush(self.log) END
  END FlushLog;

PROCEDURE Open(self: Public; dir: TEXT; forceToDisk := TRUE)
  RAISES {StableError.E} =
  BEGIN
    IF self.lm # NIL THEN
      RAISE StableError.E(StableError.Code(
              "an object logged in " & self.nm & " opened again in " & dir))
    END;
    self.log := NIL;
    self.nm := dir;
    self.forceToDisk := forceToDisk;
    self.lm := StableLogManager.Create(dir);
    Checkpoint(self)
  END Open;

(* The replayed calls run with lm NIL, so that an update method that calls
   another one does not log it a second time. *)
PROCEDURE Recover(dir: TEXT; forceToDisk := TRUE): Public
  RAISES {StableError.E} =
  VAR
    obj: REFANY;
    lm := StableLogManager.Recover(dir, obj);
    self: Public;
    log: Rd.T;
  BEGIN
    IF obj = NIL OR NOT ISTYPE(obj, Public) THEN
      RAISE StableError.E(StableError.Code(
              "the checkpoint in " & dir & " holds another type of object"))
    END;
    self := NARROW(obj, Public);
    self.lm := NIL;
    self.log := NIL;
    log := StableLogManager.OpenReplay(lm);
    TRY
      self.replayLog(log)
    FINALLY
      StableLogManager.EndReplay(lm, log)
    END;
    self.nm := dir;
    self.forceToDisk := forceToDisk;
    self.lm := lm;
    Checkpoint(self);
    RETURN self
  END Recover;

PROCEDURE Close(self: Public) RAISES {StableError.E} =
  VAR log := self.log;
  BEGIN
    self.lm := NIL;
    self.log := NIL;
    IF log # NIL THEN StableLogManager.Close(log) END
  END Close;

BEGIN
END StableRep.
