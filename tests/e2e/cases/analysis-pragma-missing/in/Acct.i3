INTERFACE Acct;

<* NOWARN *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
