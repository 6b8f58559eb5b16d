INTERFACE Acct;

<* STABLE UPDATE METHODS Deposit *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
