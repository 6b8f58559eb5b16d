INTERFACE Acct;

IMPORT Base;

<* STABLE UPDATE METHODS deposit, open *>

TYPE
  T = Base.T OBJECT METHODS deposit(amount: INTEGER); balance(): INTEGER; END;

END Acct.
