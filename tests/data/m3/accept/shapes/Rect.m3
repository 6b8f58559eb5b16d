MODULE Rect;

IMPORT Shape;

REVEAL
  Square = T BRANDED "Rect.Square" OBJECT
  OVERRIDES
    scale := ScaleSquare;
    describe := DescribeSquare;
  END;

PROCEDURE Area(r: T): REAL =
  BEGIN
    RETURN r.w * r.h
  END Area;

PROCEDURE ScaleSquare(s: Square; by: REAL) =
  BEGIN
    s.w := s.w * by;
    s.h := s.w
  END ScaleSquare;

PROCEDURE DescribeSquare(s: Square): TEXT =
  BEGIN
    RETURN "square: " & T.describe(s)
  END DescribeSquare;

PROCEDURE NewSquare(side: REAL): Square =
  BEGIN
    RETURN NARROW(NEW(Square, w := side, h := side).init("square"), Square)
  END NewSquare;

BEGIN
  EVAL Shape.Count()
END Rect.
