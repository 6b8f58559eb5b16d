(* Bound the other way round, and unsafe. *)
UNSAFE INTERFACE NameIntTbl = Table(Name, Integer) END NameIntTbl.
