GENERIC INTERFACE SortedTable(Key, Seq);

(* Seq is an instance of Sequence over Key: the table hands its keys
   out in order as such a sequence. *)

TYPE
  T <: Public;
  Public = OBJECT
  METHODS
    init(cmp := Key.Compare): T;
    put(READONLY k: Key.T): BOOLEAN;
    keys(): Seq.T;
    first(VAR k: Key.T): BOOLEAN;
  END;

CONST Brand = "(SortedTable " & Key.Brand & ")";

END SortedTable.
