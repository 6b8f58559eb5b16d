INTERFACE Acct;

<* STABLE UPDATE METHODS ANY, deposit *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
