INTERFACE Acct;

<* STABLE UPDATE METHODS deposit, dispose *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    dispose();
  END;

END Acct.
