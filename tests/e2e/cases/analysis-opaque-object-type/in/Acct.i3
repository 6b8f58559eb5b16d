INTERFACE Acct;

<* STABLE UPDATE METHODS deposit *>

TYPE
  Public = OBJECT METHODS deposit(amount: INTEGER); END;
  T <: Public;

END Acct.
