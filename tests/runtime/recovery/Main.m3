MODULE Main;

(* The log manager through crashes: each step below stops where a crash
   could, changes the directory's files as the crash would have left them,
   recovers and prints the value it finds. The generation of the log after
   Open is 1; each checkpoint, recovery included, adds one. *)

IMPORT Atom, AtomList, Fmt, FileWr, FS, OSError, Stdio, Thread, Wr, TextRd,
       TextWr, StableCounter, StableCounterRep, StableError;

CONST Dir = "counter.stable";

PROCEDURE Say(t: TEXT) =
  BEGIN
    TRY
      Wr.PutText(Stdio.stdout, t & "\n");
      Wr.Flush(Stdio.stdout)
    EXCEPT
      Wr.Failure, Thread.Alerted =>
    END
  END Say;

(* What the runtime was doing when it failed; the system's reasons after it
   vary from system to system. *)
PROCEDURE Doing(code: AtomList.T): TEXT =
  BEGIN
    RETURN Atom.ToText(code.head)
  END Doing;

PROCEDURE Recovered(what: TEXT): StableCounter.T RAISES {StableError.E} =
  VAR c: StableCounter.T := StableCounterRep.Recover(Dir);
  BEGIN
    Say(what & ": " & Fmt.Int(c.value()));
    RETURN c
  END Recovered;

(* Appends text to a file of the directory, as a crash in the middle of a
   write leaves it. *)
PROCEDURE Append(name, text: TEXT) =
  VAR wr: Wr.T;
  BEGIN
    TRY
      wr := FileWr.OpenAppend(Dir & "/" & name);
      Wr.PutText(wr, text);
      Wr.Close(wr)
    EXCEPT
      OSError.E, Wr.Failure, Thread.Alerted => Say("can not append to " & name)
    END
  END Append;

PROCEDURE Refused(what: TEXT) =
  BEGIN
    TRY
      EVAL StableCounterRep.Recover(Dir);
      Say(what & ": recovered")
    EXCEPT
      StableError.E(code) => Say(what & ": " & Doing(code))
    END
  END Refused;

PROCEDURE Run() RAISES {StableError.E, Wr.Failure, Thread.Alerted} =
  VAR
    c := NEW(StableCounter.T);
    mem: TextWr.T;
  BEGIN
    Refused("no checkpoint yet");
    StableCounterRep.Open(c, Dir);
    c.add(1);
    c.add(2);
    StableCounterRep.Checkpoint(c);                     (* generation 2 *)
    c.add(10);
    c := Recovered("a checkpoint and a call logged");  (* generation 3 *)
    TRY
      StableCounterRep.Open(NEW(StableCounter.T), Dir);
      Say("a second object opened over the first")
    EXCEPT
      StableError.E(code) => Say("open again: " & Doing(code))
    END;

    (* A record cut short, then calls logged after the recovery: the
       recovery starts a new log, so they are not hidden behind it. *)
    c.add(100);
    Append("log.3", "@0;i5");
    c := Recovered("a torn record at the end");         (* generation 4 *)
    c.add(1000);
    c := Recovered("the call logged after it");         (* generation 5 *)
    Say("the log with the torn record is gone: " & Fmt.Bool(NOT FS.Exists(Dir & "/log.3")));

    (* A checkpoint that did not reach its rename, and one renamed whose
       log was never started. *)
    Append("checkpoint.tmp", "stable checkpoint\nn6;p3:abc");
    c := Recovered("a half-written checkpoint");        (* generation 6 *)
    TRY FS.DeleteFile(Dir & "/log.6") EXCEPT OSError.E => Say("no log.6") END;
    c := Recovered("a checkpoint without its log");     (* generation 7 *)

    (* A damaged record in the middle: the replay stops there, and that log
       is kept for a look. The object's writer is closed around the damage
       (the next call reopens the log to append), so that it does not write
       over it. *)
    c.add(1);
    Wr.Close(c.log);
    c.log := NIL;
    Append("log.7", "@9;\n");
    c.add(2);
    c := Recovered("a damaged record before a call");   (* generation 8 *)
    Say("the damaged log is kept: " & Fmt.Bool(FS.Exists(Dir & "/log.7")));

    (* A checkpoint cut short is refused, never replayed. *)
    StableCounterRep.Close(c);
    Append("checkpoint.tmp", "stable checkpoint\nn9;p3:abc");
    TRY
      FS.Rename(Dir & "/checkpoint.tmp", Dir & "/checkpoint")
    EXCEPT
      OSError.E => Say("no checkpoint.tmp")
    END;
    Refused("a checkpoint cut short");

    (* In memory: the calls logged replay into a fresh object. *)
    c := NEW(StableCounter.T);
    mem := TextWr.New();
    StableCounterRep.LogTo(c, mem);
    c.add(4);
    c.add(-1);
    WITH fresh = NEW(StableCounter.T) DO
      fresh.replayLog(TextRd.New(TextWr.ToText(mem)));
      Say("replayed from memory: " & Fmt.Int(fresh.value()))
    END;
    TRY
      StableCounterRep.Checkpoint(c);
      Say("a checkpoint in memory")
    EXCEPT
      StableError.E(code) => Say("checkpoint in memory: " & Doing(code))
    END
  END Run;

BEGIN
  TRY
    Run()
  EXCEPT
  | StableError.E(code) => Say("failed: " & Doing(code))
  | Wr.Failure, Thread.Alerted => Say("failed to close a log")
  END
END Main.
