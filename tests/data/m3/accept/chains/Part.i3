INTERFACE Part;
FROM Shape IMPORT Measure, Dims, Unit, Metre;
IMPORT Shape AS S;
TYPE
  T = OBJECT
    name: TEXT;
    size: Dims;
    unit := Metre;
    weight: Measure := S.Default;
  METHODS
    resize(READONLY d: Dims; u: Unit := Unit.Cm);
    length(): S.Length;
  END;
  Small = [Unit.Mm .. Metre];
CONST
  MaxScale = S.Big DIV 1000;
  First = FIRST(Unit);
  Count = NUMBER(Small);
END Part.
