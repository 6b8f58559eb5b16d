INTERFACE Acct;
<* STABLE UPDATE METHODS deposit *>
IMPORT Money;
TYPE
  T = OBJECT
  METHODS
    deposit(amount: Money.T);
  END;
END Acct.
