INTERFACE Rope;

(* An object type below TEXT, declared the way the text library declares
   its own classes. *)

<* STABLE UPDATE METHODS ANY *>

TYPE
  Public = TEXT OBJECT contents: REF ARRAY OF CHAR; END;
  T = Public OBJECT
  METHODS
    append(c: CHAR);
  END;

END Rope.
