MODULE Shape;

IMPORT Fmt;

REVEAL
  T = Public BRANDED "Shape.T" OBJECT
    id: CARDINAL := 0;
  OVERRIDES
    init := Init;
    describe := Describe;
  END;

VAR
  mu := NEW(MUTEX);
  count: CARDINAL := 0;

PROCEDURE Init(self: T; name: TEXT): T =
  BEGIN
    LOCK mu DO
      INC(count);
      self.id := count
    END;
    self.name := name;
    RETURN self
  END Init;

PROCEDURE Describe(self: T): TEXT =
  BEGIN
    LOCK self DO
      RETURN self.name & " #" & Fmt.Int(self.id) & " of area " & Fmt.Real(self.area())
    END
  END Describe;

PROCEDURE Count(): CARDINAL =
  BEGIN
    LOCK mu DO RETURN count END
  END Count;

PROCEDURE Check(s: T) RAISES {Degenerate} =
  BEGIN
    IF s.area() <= 0.0 THEN RAISE Degenerate(s) END
  END Check;

BEGIN
END Shape.
