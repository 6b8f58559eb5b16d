INTERFACE Acct;

<* STABLE UPDATE METHODS deposit, deposit *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
