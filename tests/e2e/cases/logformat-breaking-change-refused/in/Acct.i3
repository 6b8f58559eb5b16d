INTERFACE Acct;

(* An account: deposits and withdrawals are logged. A later version closes
   accounts and lowers the limit of a withdrawal. *)

<* STABLE UPDATE METHODS deposit, withdraw, close *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    withdraw(amount: [0 .. 500]);
    balance(): INTEGER;
    close();
  END;

END Acct.
