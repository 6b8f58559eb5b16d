(* The root of the widget classes.  Everything below is opaque here;
   each class interface tells a little more. *)
INTERFACE VBase;

TYPE
  T <: Public;
  Public = OBJECT
    id: CARDINAL := 0;
  METHODS
    init(): T;
    repaint();
  END;
  Leaf <: T;
  Split <: T;

EXCEPTION Error(TEXT);

END VBase.
