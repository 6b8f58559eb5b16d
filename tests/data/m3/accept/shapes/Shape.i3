INTERFACE Shape;

(* Shapes that know their area; a shape is its own lock. *)

TYPE
  T <: Public;
  Public = MUTEX OBJECT
    name: TEXT := "shape";
  METHODS
    init(name: TEXT): T;
    area(): REAL;
    describe(): TEXT;
    scale(by: REAL := 2.0);
  END;

EXCEPTION Degenerate(T);

PROCEDURE Count(): CARDINAL;
PROCEDURE Check(s: T) RAISES {Degenerate};

END Shape.
