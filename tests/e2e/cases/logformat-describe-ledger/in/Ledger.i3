INTERFACE Ledger;

(* A ledger of accounts kept in stable storage. Renaming is declared in the
   supertype Account and still logged; balance only reads and is not. *)

IMPORT Money, Thread;

<* STABLE UPDATE METHODS post, transfer, close *>
<* STABLE UPDATE METHODS rename *>

EXCEPTION Frozen(TEXT);

TYPE
  Kind = {Checking, Savings, Loan};
  Branch = [1 .. 99];

  Account = OBJECT
  METHODS
    rename(newName: TEXT);
  END;

  Public = Account OBJECT
    owner: TEXT;
  METHODS
    post(READONLY entry: Money.Entry; VAR balance: Money.Amount): BOOLEAN
      RAISES {Frozen};
    transfer(READONLY amounts: ARRAY OF Money.Amount; to: Branch;
             kinds: SET OF Kind) RAISES {Frozen, Thread.Alerted};
    close(reason: Kind; code: CHAR; history: ARRAY OF ARRAY OF Money.Cents);
    balance(): Money.Amount;
  END;

  T <: Public;

END Ledger.
