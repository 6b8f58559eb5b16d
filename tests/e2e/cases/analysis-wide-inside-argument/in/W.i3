INTERFACE W;

(* An argument logged by its parts, one of which is a LONGINT: the log has
   no call for it, so the run is refused naming the method and the formal. *)

<* STABLE UPDATE METHODS put *>

TYPE
  T = OBJECT
  METHODS
    put(n: INTEGER; r: RECORD count: INTEGER; total: LONGINT END);
  END;

END W.
