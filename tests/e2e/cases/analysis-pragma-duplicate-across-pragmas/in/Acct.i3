INTERFACE Acct;

<* STABLE UPDATE METHODS deposit *>
<* STABLE UPDATE METHODS balance, deposit *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
