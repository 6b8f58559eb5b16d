INTERFACE Counter;

(* A counter whose additions are logged: the object of the runtime's
   recovery test. *)

<* STABLE UPDATE METHODS add *>

TYPE
  T <: Public;
  Public = OBJECT
  METHODS
    add(n: INTEGER);
    value(): INTEGER;
  END;

END Counter.
