(* Points, rectangles and affine transforms in a plane of integer
   coordinates, with the operations a window system needs. *)

INTERFACE Geom;

IMPORT Word;

TYPE
  Axis = {Hor, Ver};
  Side = {West, East, North, South};
  Point = RECORD h, v: INTEGER END;
  Rect = RECORD west, east, north, south: INTEGER END;
  Interval = RECORD lo, hi: INTEGER END;
  Quad = ARRAY [0 .. 3] OF Point;
  Box = ARRAY Axis OF Interval;
  Margins = ARRAY Side OF CARDINAL;
  Edges = SET OF Side;
  Transform = RECORD
    (* (h, v) maps to (a11*h + a12*v + dh, a21*h + a22*v + dv) *)
    a11, a12, a21, a22: REAL := 0.0;
    dh, dv: REAL := 0.0;
  END;
  PointList = REF ARRAY OF Point;
  Path = REF RECORD
    pts: PointList;
    closed := FALSE;
    next: Path := NIL;
  END;
  Region = (((REF (ARRAY OF (Rect))))); (* parentheses are only grouping *)
  HashCode = [0 .. LAST(Word.T)];

CONST
  Origin = Point{0, 0};
  Unit = Point{h := 1, v := 1};
  Empty = Rect{west := 0, east := 0, north := 0, south := 0};
  Full = Rect{FIRST(INTEGER), LAST(INTEGER), FIRST(INTEGER), LAST(INTEGER)};
  Identity = Transform{a11 := 1.0, a22 := 1.0};
  AllEdges = Edges{FIRST(Side) .. LAST(Side)};
  Vertical = Edges{Side.North, Side.South};
  NoMargins = Margins{0, ..};
  Other = ARRAY Axis OF Axis{Axis.Ver, Axis.Hor};
  MaxCoord = LAST(INTEGER) DIV 2;
  MinCoord = -MaxCoord;
  Sides = NUMBER(Side);
  Diagonal = 1.41421356E0;
  Pi = 3.14159265358979D0;

PROCEDURE Add(READONLY p, q: Point): Point;
PROCEDURE Sub(READONLY p, q: Point): Point;
PROCEDURE Scale(READONLY p: Point; num, den: INTEGER := 1): Point;
PROCEDURE Equal(READONLY p, q: Point): BOOLEAN;
PROCEDURE Hash(READONLY p: Point): HashCode;

PROCEDURE FromCorners(READONLY p, q: Point): Rect;
PROCEDURE FromSize(hor, ver: CARDINAL; READONLY at := Origin): Rect;
PROCEDURE Inset(READONLY r: Rect; READONLY m: Margins): Rect;
PROCEDURE Join(READONLY r, s: Rect): Rect;
PROCEDURE Meet(READONLY r, s: Rect): Rect;
PROCEDURE Member(READONLY p: Point; READONLY r: Rect): BOOLEAN;
PROCEDURE Corners(READONLY r: Rect): Quad;
PROCEDURE Extent(READONLY r: Rect; axis: Axis): Interval;
PROCEDURE Touching(READONLY r, s: Rect): Edges;
PROCEDURE Mid(READONLY r: Rect): Point;
PROCEDURE ToBox(READONLY r: Rect): Box;

PROCEDURE Compose(READONLY t, u: Transform): Transform;
PROCEDURE Apply(READONLY t: Transform; READONLY p: Point): Point;
PROCEDURE Rotate(angle: LONGREAL; READONLY about := Origin): Transform;

PROCEDURE NewPath(READONLY pts: ARRAY OF Point; closed := TRUE): Path;
PROCEDURE Bounds(path: Path): Rect;
PROCEDURE Decompose(READONLY r: Rect; VAR (* OUT *) parts: ARRAY OF Rect): CARDINAL;
PROCEDURE RegionOf(READONLY rs: ARRAY OF ARRAY OF Rect): Region;

VAR
  origin: Point;
  screen := Rect{0, 1024, 0, 768};
  defaultMargins: Margins := Margins{4, 4, 2, 2};

END Geom.
