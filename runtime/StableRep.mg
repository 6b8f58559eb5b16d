GENERIC MODULE StableRep(I);

(* The log's writer and manager are not part of an object's state: they are
   NIL while the object is pickled, and set again after a recovery. *)

IMPORT Rd, Wr, StableError, StableLogManager;

(* lm is declared a REFANY: one of another type is the program's mistake,
   reported as a failure of the log. *)
PROCEDURE Manager(self: Public): StableLogManager.T RAISES {StableError.E} =
  BEGIN
    IF self.lm = NIL OR NOT ISTYPE(self.lm, StableLogManager.T) THEN
      RAISE StableError.E(StableError.Code(
              "an object without a log manager: not opened or recovered"))
    END;
    RETURN NARROW(self.lm, StableLogManager.T)
  END Manager;

PROCEDURE ReOpenLog(self: Public) RAISES {StableError.E} =
  BEGIN
    IF self.log = NIL THEN
      self.log := StableLogManager.AppendLog(Manager(self))
    END
  END ReOpenLog;

(* When the checkpoint fails after the current log was closed, the next
   logged call reopens it (ReOpenLog): the old checkpoint and its log still
   count. *)
PROCEDURE Checkpoint(self: Public) RAISES {StableError.E} =
  VAR
    lm := Manager(self);
    log := self.log;
  BEGIN
    self.lm := NIL;
    self.log := NIL;
    TRY
      StableLogManager.Checkpoint(lm, self, log)
    FINALLY
      self.lm := lm;
      self.log := log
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
    TRY
      Checkpoint(self)
    EXCEPT
      StableError.E(code) =>
        (* Without its first checkpoint the directory holds nothing to
           recover: the object is not stable. *)
        self.lm := NIL;
        RAISE StableError.E(code)
    END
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

PROCEDURE LogTo(self: Public; log: Wr.T) =
  BEGIN
    self.nm := "(in memory)";
    self.forceToDisk := FALSE;
    self.log := log;
    self.lm := StableLogManager.InMemory()
  END LogTo;

PROCEDURE Close(self: Public) RAISES {StableError.E} =
  VAR log := self.log;
  BEGIN
    self.lm := NIL;
    self.log := NIL;
    IF log # NIL THEN StableLogManager.Close(log) END
  END Close;

BEGIN
END StableRep.
