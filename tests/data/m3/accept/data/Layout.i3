(* Records, arrays and packed layouts of a small image store. *)
INTERFACE Layout;

IMPORT Word;

TYPE
  Color = {Red, Green, Blue};
  Channel = [0 .. 255];
  Pixel = ARRAY Color OF Channel;
  Palette = ARRAY [0 .. 15] OF Pixel;
  Grid = ARRAY [1 .. 4], [1 .. 4] OF REAL;
  Row = ARRAY OF INTEGER;
  Rows = ARRAY OF Row;
  Matrix = REF ARRAY OF ARRAY OF LONGREAL;
  Counts = ARRAY Color OF CARDINAL;
  Flags = SET OF Color;
  Bools = ARRAY BOOLEAN OF TEXT;
  ByLetter = ARRAY ['a' .. 'z'] OF CARDINAL;

CONST
  PtrBits = BITSIZE(ADDRESS);
  HalfWord = PtrBits DIV 2;

TYPE
  Ptr = BITS PtrBits FOR REFANY;
  Half = BITS HalfWord FOR [0 .. 16_FFFF];

  Header = RECORD
    tag: BITS 4 FOR [0 .. 15];
    kind: BITS 2 FOR Color;
    spare: BITS 2 FOR [0 .. 3] := 0;
    length: Half;
    link: BITS BITSIZE(ADDRESS) FOR REFANY := NIL;
  END;

  Extent = RECORD
    start := 0;
    length: CARDINAL := 0;
  END;

  Span = RECORD
    first, last: Extent;
    inner: RECORD
      depth: CARDINAL;
      hue := Color.Green;
      box: RECORD lo, hi: Extent END;
    END;
  END;

  Buffer = RECORD
    closed := TRUE;
    counts := Counts{0, ..};
    palette: Palette;
    histogram: ARRAY Color OF ARRAY [0 .. 7] OF CARDINAL;
    origin := Extent{start := 1, length := 2};
    mask: Flags := Flags{Color.Red, Color.Blue};
    bytes: REF ARRAY OF CHAR := NIL;
    weights := ARRAY [0 .. 2] OF REAL{1.0, 0.5, 0.25};
    header: Header;
    checksum: Word.T := 0;
  END;

  Packed = BITS 32 FOR RECORD
    a: BITS 16 FOR [0 .. 65535];
    b: BITS 16 FOR [0 .. 65535];
  END;

  Pair = ARRAY [0 .. 1] OF Span;
  Table = REF RECORD n: CARDINAL; rows: REF Rows END;

  (* Recursion through REF, OBJECT and PROCEDURE is legal. *)
  List = REF RECORD head: INTEGER; tail: List END;
  Tree = OBJECT left, right: Tree; up: TreeRef END;
  TreeRef = REF Tree;
  Visitor = PROCEDURE (v: Visitor; t: Tree): BOOLEAN;
  Paren = (REF (ARRAY OF (INTEGER)));

PROCEDURE Clear(VAR b: Buffer; READONLY with: Pixel := Pixel{0, ..});
PROCEDURE Sum(READONLY r: Row; from := 0; to: INTEGER := LAST(INTEGER)): INTEGER;
PROCEDURE Transpose(VALUE g: Grid): Grid;
PROCEDURE FillAll(VAR rows: Rows; value := 0);
PROCEDURE Blank(): Buffer;

VAR
  defaultBuffer: Buffer;
  home := Extent{start := 0, length := 0};
  scale: REAL := 1.0;
  a, b, c: INTEGER;

END Layout.
