MODULE Main;

(* Makes an account stable in the directory acct.stable (which must not
   hold one yet), deposits, and stops as a crash would: without a last
   checkpoint, the log left as it is. Then it recovers the account from the
   directory, the checkpoint and the calls logged after it, and prints the
   balance that survived. *)

IMPORT Fmt, Stdio, Thread, Wr, StableAcct, StableAcctRep, StableError;

CONST Dir = "acct.stable";

PROCEDURE Say(t: TEXT) =
  BEGIN
    TRY
      Wr.PutText(Stdio.stdout, t & "\n");
      Wr.Flush(Stdio.stdout)
    EXCEPT
      Wr.Failure, Thread.Alerted => (* nothing else to tell it to *)
    END
  END Say;

PROCEDURE Run() RAISES {StableError.E} =
  VAR
    acct := NEW(StableAcct.T);
    recovered: StableAcct.T;
  BEGIN
    StableAcctRep.Open(acct, Dir);
    acct.deposit(100);
    StableAcctRep.Checkpoint(acct);
    acct.deposit(250);
    acct.deposit(42);
    Say("balance " & Fmt.Int(acct.balance())
          & ": 100 in the checkpoint, the deposits of 250 and 42 in the log");
    Say("stopping without a checkpoint, as a crash would");
    acct := NIL;
    recovered := StableAcctRep.Recover(Dir);
    Say("recovered balance " & Fmt.Int(recovered.balance()));
    StableAcctRep.Close(recovered)
  END Run;

BEGIN
  TRY
    Run()
  EXCEPT
    StableError.E(code) => StableError.Halt(Dir & ": " & StableError.ToText(code))
  END
END Main.
