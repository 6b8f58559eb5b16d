INTERFACE Acct;

<* STABLE UPDATE METHODS deposit *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
