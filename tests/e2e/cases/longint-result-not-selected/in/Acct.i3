INTERFACE Acct;

(* LONGINT only where no log needs it: in a field and a method not selected. *)

<* STABLE UPDATE METHODS deposit *>

TYPE
  T = OBJECT
    total: LONGINT;
  METHODS
    deposit(amount: INTEGER);
    size(): LONGINT;
  END;

END Acct.
