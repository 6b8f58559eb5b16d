INTERFACE Shapes;

(* One update method per kind of argument the generated code logs. *)

IMPORT Rd;

<* STABLE UPDATE METHODS ints, enums, reals, refs, arrays, records, sets, packed, opens *>

TYPE
  Colour = {Red, Green, Blue};
  Small = [-5 .. 5];
  Low = [FIRST(INTEGER) .. 10];
  Letters = ['a' .. 'z'];
  Warm = [Colour.Red .. Colour.Green];
  Node = REF RECORD next: Node END;
  Matrix = ARRAY [0 .. 2], [0 .. 3] OF REAL;
  Point = RECORD x, y: INTEGER; tag: Colour; hue: SET OF Colour END;
  Byte = BITS 8 FOR [0 .. 255];

  T = OBJECT
  METHODS
    ints(i: INTEGER; c: CARDINAL; s: Small; l: Low);
    enums(b: BOOLEAN; col: Colour; ch: CHAR; letter: Letters; warm: Warm);
    reals(r: REAL; lr: LONGREAL; x: EXTENDED);
    refs(n: Node; any: REFANY; t: TEXT; rd: Rd.T; o: T);
    arrays(m: Matrix; row: ARRAY [1 .. 3] OF Point);
    records(p: Point): Point;
    sets(s: SET OF Colour; digits: SET OF [0 .. 9]);
    packed(b: Byte; VAR out: Byte);
    opens(READONLY a: ARRAY OF INTEGER; cube: ARRAY OF ARRAY OF ARRAY OF CHAR);
  END;

END Shapes.
