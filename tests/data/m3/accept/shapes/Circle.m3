MODULE Circle;

IMPORT Shape, Fmt;

REVEAL
  T = Public BRANDED OBJECT
    r: REAL;
  OVERRIDES
    area := Area;
    describe := Describe;
    scale := Scale;
    radius := Radius;
  END;

PROCEDURE New(r: REAL): T =
  VAR c := NEW(T, r := r);
  BEGIN
    RETURN c.init("circle")
  END New;

PROCEDURE Area(self: T): REAL =
  BEGIN
    RETURN Pi * self.r * self.r
  END Area;

PROCEDURE Describe(self: T): TEXT =
  BEGIN
    RETURN Shape.T.describe(self) & " and radius " & Fmt.Real(self.r, prec := 2)
  END Describe;

PROCEDURE Scale(self: T; by: REAL) =
  BEGIN
    self.r := self.r * by
  END Scale;

PROCEDURE Radius(self: T): REAL =
  BEGIN
    RETURN self.r
  END Radius;

BEGIN
END Circle.
