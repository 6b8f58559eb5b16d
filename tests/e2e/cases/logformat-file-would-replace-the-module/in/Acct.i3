INTERFACE Acct;

(* An account: deposits and withdrawals are logged. *)

<* STABLE UPDATE METHODS deposit, withdraw *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    withdraw(amount: [0 .. 1000]);
    balance(): INTEGER;
  END;

END Acct.
