INTERFACE Acct;

(* A branded type spelled out in a signature is a type of its own at each
   occurrence: the module's surrogate could not have deposit's signature.
   The brand warnings come first; no file is written. *)

<* STABLE UPDATE METHODS deposit *>

TYPE
  Id = BRANDED "Acct.Id" REF INTEGER;
  T = OBJECT
  METHODS
    deposit(amount: INTEGER; id: Id; entry: RECORD n: INTEGER; tag: BRANDED REF CHAR END);
  END;

END Acct.
