MODULE StableLogManager;

IMPORT Rd, Wr, Thread, Text, TextRd, FileRd, FileWr, FS, OSError, Fmt,
       StableError, StableLog;

CONST Magic = "stable checkpoint";

REVEAL
  T = BRANDED "StableLogManager.T" REF RECORD
    dir: TEXT;                  (* NIL for a log in memory *)
    generation: CARDINAL := 0;  (* of the current checkpoint; 0 before the first *)
    keepLog := FALSE;           (* a replay stopped before the end of its log *)
  END;

PROCEDURE Path(lm: T; name: TEXT): TEXT =
  BEGIN
    RETURN lm.dir & "/" & name
  END Path;

PROCEDURE LogPath(lm: T; generation: CARDINAL): TEXT =
  BEGIN
    RETURN Path(lm, "log." & Fmt.Int(generation))
  END LogPath;

PROCEDURE Create(dir: TEXT): T RAISES {StableError.E} =
  VAR lm := NEW(T, dir := dir);
  BEGIN
    TRY
      IF NOT FS.Exists(dir) THEN FS.CreateDirectory(dir) END
    EXCEPT
      OSError.E(reasons) =>
          RAISE StableError.E(StableError.Code(
                  "can not make the directory " & dir, reasons))
    END;
    IF FS.Exists(Path(lm, "checkpoint")) THEN
      RAISE StableError.E(StableError.Code(
              dir & " holds a stable object already: recover it or use another"))
    END;
    RETURN lm
  END Create;

PROCEDURE InMemory(): T =
  BEGIN
    RETURN NEW(T, dir := NIL)
  END InMemory;

PROCEDURE NeedDir(lm: T) RAISES {StableError.E} =
  BEGIN
    IF lm.dir = NIL THEN
      RAISE StableError.E(StableError.Code("a log in memory has no files"))
    END
  END NeedDir;

PROCEDURE Recover(dir: TEXT; VAR obj: REFANY): T RAISES {StableError.E} =
  VAR
    lm := NEW(T, dir := dir);
    path := Path(lm, "checkpoint");
    rd: Rd.T;
  BEGIN
    TRY
      rd := FileRd.Open(path)
    EXCEPT
      OSError.E(reasons) =>
          RAISE StableError.E(StableError.Code(
                  "can not open " & path, reasons))
    END;
    TRY
      TRY
        IF NOT Text.Equal(Rd.GetLine(rd), Magic) THEN RAISE StableLog.Error END;
        lm.generation := StableLog.InCardinal(rd);
        obj := StableLog.InRef(rd);
        IF lm.generation = 0 OR NOT Rd.EOF(rd) THEN RAISE StableLog.Error END
      FINALLY
        Rd.Close(rd)
      END
    EXCEPT
    | StableLog.Error, Rd.EndOfFile =>
        RAISE StableError.E(StableError.Code(
                path & " is not a whole checkpoint"))
    | Rd.Failure(reasons) =>
        RAISE StableError.E(StableError.Code(
                "can not read " & path, reasons))
    | Thread.Alerted =>
        RAISE StableError.E(StableError.Code(
                "interrupted while reading " & path))
    END;
    RETURN lm
  END Recover;

PROCEDURE OpenReplay(lm: T): Rd.T RAISES {StableError.E} =
  VAR path := LogPath(lm, lm.generation);
  BEGIN
    (* A crash between a checkpoint and the start of its log leaves no
       log: nothing was logged after it. *)
    IF NOT FS.Exists(path) THEN RETURN TextRd.New("") END;
    TRY
      RETURN FileRd.Open(path)
    EXCEPT
      OSError.E(reasons) =>
          RAISE StableError.E(StableError.Code(
                  "can not open " & path, reasons))
    END
  END OpenReplay;

PROCEDURE EndReplay(lm: T; rd: Rd.T) =
  BEGIN
    TRY
      lm.keepLog := NOT Rd.EOF(rd);
      Rd.Close(rd)
    EXCEPT
      Rd.Failure, Thread.Alerted => lm.keepLog := TRUE  (* unread: kept *)
    END
  END EndReplay;

(* The rename of the temporary file is the moment the new checkpoint counts;
   its log is started only then, so that a log of the new generation always
   belongs to the checkpoint that names it. *)
PROCEDURE Checkpoint(lm: T; obj: REFANY; VAR log: Wr.T) RAISES {StableError.E} =
  VAR
    next := lm.generation + 1;
    tmp, path, old: TEXT;
    wr: Wr.T;
  BEGIN
    NeedDir(lm);
    IF log # NIL THEN
      wr := log;
      log := NIL;
      Close(wr)
    END;
    tmp := Path(lm, "checkpoint.tmp");
    path := Path(lm, "checkpoint");
    old := LogPath(lm, lm.generation);
    TRY
      wr := FileWr.Open(tmp);
      TRY
        Wr.PutText(wr, Magic & "\n");
        StableLog.OutCardinal(wr, next);
        StableLog.OutRef(wr, obj)
      FINALLY
        Wr.Close(wr)
      END;
      FS.Rename(tmp, path)
    EXCEPT
    | OSError.E(reasons) =>
        RAISE StableError.E(StableError.Code(
                "can not write the checkpoint " & path, reasons))
    | Wr.Failure(reasons) =>
        RAISE StableError.E(StableError.Code(
                "can not write the checkpoint " & path, reasons))
    | Thread.Alerted =>
        RAISE StableError.E(StableError.Code(
                "interrupted while writing the checkpoint " & path))
    END;
    lm.generation := next;
    TRY
      IF NOT lm.keepLog AND FS.Exists(old) THEN FS.DeleteFile(old) END;
      lm.keepLog := FALSE;
      log := FileWr.Open(LogPath(lm, next))
    EXCEPT
      OSError.E(reasons) =>
          RAISE StableError.E(StableError.Code(
                  "can not start the log in " & lm.dir, reasons))
    END
  END Checkpoint;

PROCEDURE AppendLog(lm: T): Wr.T RAISES {StableError.E} =
  VAR path: TEXT;
  BEGIN
    NeedDir(lm);
    path := LogPath(lm, lm.generation);
    TRY
      RETURN FileWr.OpenAppend(path)
    EXCEPT
      OSError.E(reasons) =>
          RAISE StableError.E(StableError.Code(
                  "can not open " & path, reasons))
    END
  END AppendLog;

PROCEDURE Flush(log: Wr.T) RAISES {StableError.E} =
  BEGIN
    TRY
      Wr.Flush(log)
    EXCEPT
    | Wr.Failure(reasons) =>
        RAISE StableError.E(StableError.Code(
                "can not flush the log", reasons))
    | Thread.Alerted =>
        RAISE StableError.E(StableError.Code(
                "interrupted while flushing the log"))
    END
  END Flush;

PROCEDURE Close(log: Wr.T) RAISES {StableError.E} =
  BEGIN
    TRY
      Wr.Close(log)
    EXCEPT
    | Wr.Failure(reasons) =>
        RAISE StableError.E(StableError.Code(
                "can not close the log", reasons))
    | Thread.Alerted =>
        RAISE StableError.E(StableError.Code(
                "interrupted while closing the log"))
    END
  END Close;

BEGIN
END StableLogManager.
