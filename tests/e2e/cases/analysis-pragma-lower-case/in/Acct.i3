INTERFACE Acct;

<* STABLE update methods deposit *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
