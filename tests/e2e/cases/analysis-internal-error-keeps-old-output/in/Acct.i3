INTERFACE Acct;

<* STABLE UPDATE METHODS deposit, apply *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    apply(big: LONGINT);
  END;

END Acct.
