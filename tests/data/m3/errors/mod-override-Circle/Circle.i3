INTERFACE Circle;

IMPORT Shape;

TYPE
  T <: Public;
  Public = Shape.T OBJECT
  METHODS
    radius(): REAL;
  END;

CONST Pi = 3.1415926;

PROCEDURE New(r: REAL): T;

END Circle.
