(* Re-exports the measures of Units under its own names. *)
INTERFACE Shape;
IMPORT Units;
FROM Units IMPORT Kind;
TYPE
  Length = Units.Length;
  Measure = Units.Measure;
  Unit = Kind;
  Dims = ARRAY [1 .. 3] OF Measure;
CONST
  Default = Units.Zero;
  Metre = Unit.M;
  Big = Units.Factor[Kind.Km];
END Shape.
