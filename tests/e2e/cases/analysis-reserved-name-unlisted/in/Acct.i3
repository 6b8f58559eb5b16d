INTERFACE Acct;

<* STABLE UPDATE METHODS deposit *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    init(): T;
    dispose();
  END;

END Acct.
