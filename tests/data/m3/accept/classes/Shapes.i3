(* Plane figures: a three-level object hierarchy with overrides. *)
INTERFACE Shapes;

TYPE
  Point = RECORD x, y: REAL := 0.0 END;

  Shape = ROOT OBJECT
    origin: Point;
  METHODS
    area(): REAL;
    move(dx, dy: REAL) := MoveShape;
  END;

  Polygon = Shape OBJECT
    corners: REF ARRAY OF Point;
  METHODS
    perimeter(): REAL;
  OVERRIDES
    area := PolygonArea;
  END;

  Square = Polygon OBJECT
    side: REAL := 1.0;
  OVERRIDES
    area := SquareArea;
    perimeter := SquarePerimeter;
    move := MoveSquare;
  END;

  (* An object type whose supertype is itself an object type expression. *)
  Tagged = OBJECT tag: INTEGER END OBJECT label: TEXT END;

  Registry <: ROOT;

REVEAL Registry <: Shape;

EXCEPTION
  Degenerate(Shape);
  TooManyCorners(CARDINAL);
  BadPoint(Point);
  Cancelled;

PROCEDURE MoveShape(self: Shape; dx, dy: REAL);
PROCEDURE PolygonArea(self: Polygon): REAL RAISES {Degenerate};
PROCEDURE SquareArea(self: Square): REAL;
PROCEDURE SquarePerimeter(self: Square): REAL;
PROCEDURE MoveSquare(self: Square; dx, dy: REAL);
PROCEDURE NewSquare(side := 1.0; at := Point{x := 0.0, y := 0.0}): Square
  RAISES {BadPoint, TooManyCorners};

END Shapes.
