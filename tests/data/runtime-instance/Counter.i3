INTERFACE Counter;

(* The object type that the runtime's generic StableRep is checked with. *)

TYPE T = OBJECT n := 0; METHODS inc(by: INTEGER); END;

END Counter.
