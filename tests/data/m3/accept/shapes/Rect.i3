INTERFACE Rect;

IMPORT Shape;

TYPE
  T = Shape.T OBJECT
    w, h: REAL := 1.0;
  OVERRIDES
    area := Area;
  END;
  Square <: T;

PROCEDURE Area(r: T): REAL;
PROCEDURE NewSquare(side: REAL): Square;

END Rect.
