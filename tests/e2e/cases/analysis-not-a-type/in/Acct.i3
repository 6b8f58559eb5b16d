INTERFACE Acct;

<* STABLE UPDATE METHODS deposit *>

CONST
  T = 3;

END Acct.
