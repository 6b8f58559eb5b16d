INTERFACE Codes;

(* Results are not logged, so an update method may return a procedure; the
   surrogate's header carries the method's own result type. *)

<* STABLE UPDATE METHODS swap, handler, chain *>

EXCEPTION Unknown;

TYPE
  Handler = PROCEDURE (code: INTEGER): BOOLEAN;

  T = OBJECT
  METHODS
    swap(code: INTEGER): PROCEDURE (code: INTEGER);
    handler(code: INTEGER): Handler RAISES {Unknown};
    chain(): PROCEDURE (): PROCEDURE () RAISES {Unknown};
  END;

END Codes.
