INTERFACE Acct;

IMPORT Base;

<* STABLE UPDATE METHODS deposit *>

TYPE
  T = Base.T OBJECT METHODS deposit(amount: INTEGER); END;

END Acct.
