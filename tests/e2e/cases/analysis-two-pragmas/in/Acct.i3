INTERFACE Acct;

<* STABLE UPDATE METHODS deposit *>
<* STABLE UPDATE METHODS withdraw *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
    withdraw(amount: INTEGER);
    balance(): INTEGER;
  END;

END Acct.
