INTERFACE Methods;

(* The module would import Methods and declare its enumeration Methods:
   the run is refused before anything is written. *)

<* STABLE UPDATE METHODS deposit *>

TYPE
  T = OBJECT
  METHODS
    deposit(amount: INTEGER);
  END;

END Methods.
