INTERFACE Acct;

<* STABLE UPDATE METHODS deposit, apply *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    apply(p: PROCEDURE (x: INTEGER));
  END;

END Acct.
