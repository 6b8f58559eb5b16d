MODULE Acct;

(* The account's state is one field, so its checkpoint is one number. *)

REVEAL
  T = Public BRANDED "Acct.T" OBJECT
    total := 0;
  OVERRIDES
    deposit := Deposit;
    balance := Balance;
  END;

PROCEDURE Deposit(self: T; amount: INTEGER) =
  BEGIN
    INC(self.total, amount)
  END Deposit;

PROCEDURE Balance(self: T): INTEGER =
  BEGIN
    RETURN self.total
  END Balance;

BEGIN
END Acct.
