(* A drawing surface whose state survives a crash: every change goes
   through one of the update methods below. *)
INTERFACE Canvas;

IMPORT Geom, Calendar;
FROM Geom IMPORT Point, Rect, Side;
FROM Calendar IMPORT Day, Digit;

<* STABLE UPDATE METHODS
     move, frame, pad, schedule, code, grid, mask, trace, stamp *>

TYPE
  Slot = RECORD
    day: Calendar.WorkDay;
    hour: [0 .. 23];
    kind: BITS 4 FOR [0 .. 15];
  END;
  Stamp = RECORD at: Point; digits: SET OF Digit; hex: Calendar.HexDigit END;

  T = OBJECT
    bounds: Rect;
  METHODS
    move(READONLY by: Point; side: Side);
    frame(r: Rect; edges: Geom.Edges; READONLY m: Geom.Margins);
    pad(READONLY box: Geom.Box; axis := Geom.Axis.Ver): Rect;
    schedule(days: Calendar.Days; READONLY hours: Calendar.Hours; slot: Slot);
    code(d: Digit; c: Calendar.Upper; READONLY v: Calendar.DigitValue);
    grid(READONLY g: Calendar.Grid; weekend: Calendar.Weekend);
    mask(READONLY class: Calendar.CharClass; letters: Calendar.Letters);
    trace(READONLY path: ARRAY OF ARRAY OF Point; p: Geom.Path);
    stamp(READONLY s: Stamp; t: Geom.Transform; q: Geom.Quad);
    area(): CARDINAL;
  END;

END Canvas.
