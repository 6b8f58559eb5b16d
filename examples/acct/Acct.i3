INTERFACE Acct;

(* A bank account whose deposits survive a crash: every deposit is logged
   before it is applied, and replayed from the log on recovery. The balance
   is revealed in the module Acct. *)

<* STABLE UPDATE METHODS deposit *>

TYPE
  T <: Public;
  Public = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
