INTERFACE Acct;

(* An account: deposits and withdrawals are logged. A later version opens
   accounts: a method declared first takes the next free number. *)

<* STABLE UPDATE METHODS open, deposit, withdraw *>

TYPE
  T = OBJECT
  METHODS
    open(owner: TEXT);
    deposit(amount: INTEGER);
    withdraw(amount: [0 .. 1000]);
    balance(): INTEGER;
  END;

END Acct.
