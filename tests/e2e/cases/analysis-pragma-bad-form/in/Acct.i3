INTERFACE Acct;

<* STABLE UPDATE METHODS deposit balance *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
