MODULE Counter;

REVEAL
  T = Public BRANDED "Counter.T" OBJECT
    total := 0;
  OVERRIDES
    add := Add;
    value := Value;
  END;

PROCEDURE Add(self: T; n: INTEGER) =
  BEGIN
    INC(self.total, n)
  END Add;

PROCEDURE Value(self: T): INTEGER =
  BEGIN
    RETURN self.total
  END Value;

BEGIN
END Counter.
