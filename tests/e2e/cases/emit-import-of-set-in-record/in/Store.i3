INTERFACE Store;

(* A set type reached only through a field of a named record from another
   interface: no signature names Sets, and the set's member type names no
   interface, but reading the field back writes Sets.Small{}. *)

IMPORT Recs;

<* STABLE UPDATE METHODS put *>

TYPE
  T = OBJECT
  METHODS
    put(r: Recs.R);
  END;

END Store.
