INTERFACE Acct;

<* STABLE UPDATE METHODS ANY *>

TYPE
  Base = OBJECT METHODS init(): Base; END;
  T = Base OBJECT METHODS deposit(amount: INTEGER); END;

END Acct.
