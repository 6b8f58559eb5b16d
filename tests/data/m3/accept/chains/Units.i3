INTERFACE Units;
TYPE
  Length = [0 .. 1000000];
  Kind = {Mm, Cm, M, Km};
  Measure = RECORD n: Length; kind: Kind END;
CONST
  Zero = Measure{0, Kind.Mm};
  Factor = ARRAY Kind OF CARDINAL{1, 10, 1000, 1000000};
END Units.
