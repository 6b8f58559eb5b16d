MODULE Circle;

IMPORT Shape, Fmt;

REVEAL
  T = Public BRANDED OBJECT
    r: REAL;
  OVERRIDES
    area := Area;
    perimeter (* ERROR "'perimeter' overrides no method of the object type" *) := Area;
    describe := Describe;
    scale := Radius (* ERROR "the procedure does not fit method 'scale': it takes 0 arguments, not 1" *);
    radius := Radius;
  END;

PROCEDURE New (* ERROR "procedure 'New' does not match its declaration in interface 'Circle': formal 'r' has type INTEGER, not REAL" *)(r: INTEGER): T =
  BEGIN
    RETURN NEW(T, r := r (* ERROR "INTEGER is not assignable to REAL" *))
  END New;

PROCEDURE Area(self: T): REAL =
  BEGIN
    RETURN Pi * self.r * self (* ERROR "expected a value, found a method" *).radius
  END Area;

PROCEDURE Describe(self: T): TEXT =
  BEGIN
    RETURN Shape.T.describe(self, 2 (* ERROR "too many arguments: 'describe' takes 1" *))
             & Shape.T.radius (* ERROR "'radius' is not a method of the opaque type 'T'" *)(self)
             & Fmt.Real(self.r, digits (* ERROR "'Real' has no formal named 'digits'" *) := 2)
  END Describe;

PROCEDURE Radius(self: T): REAL =
  BEGIN
    self.scale(1 (* ERROR "formal 'by' can't take a value of type INTEGER, not REAL" *));
    RETURN self.r
  END Radius;

BEGIN
END Circle.
