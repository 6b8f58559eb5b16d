INTERFACE Money;

(* Amounts and ledger entries, shared by the ledger and its clients. *)

TYPE
  Amount = [-1000000000 .. 1000000000];
  Cents = [0 .. 99];
  Day = {Mon, Tue, Wed, Thu, Fri, Sat, Sun};

  Entry = RECORD
    whole: Amount;
    cents: Cents;
    memo: TEXT := "";
    days: SET OF Day;
    stamp: ARRAY [0 .. 2] OF [0 .. 9999];
  END;

END Money.
