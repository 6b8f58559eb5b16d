INTERFACE Other;
IMPORT Acct;
TYPE T = Acct.T;
END Other.
