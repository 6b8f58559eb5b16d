INTERFACE Acct;

<* STABLE UPDATE METHODS deposit, apply *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    apply(big: LONGINT);
    size(): LONGINT;
  END;

END Acct.
