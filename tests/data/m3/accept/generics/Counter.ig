(* A generic interface without formals. *)
GENERIC INTERFACE Counter();

TYPE T = RECORD n: CARDINAL := 0 END;

PROCEDURE Inc(VAR c: T; by: CARDINAL := 1);

END Counter.
