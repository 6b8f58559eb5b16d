INTERFACE Acct;

<* STABLE UPDATE METHODS deposit, withdraw *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
