INTERFACE Acct;

<* STABLE UPDATE METHODS    *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
