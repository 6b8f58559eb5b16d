INTERFACE Drawing;

IMPORT Shape, Wr, Thread;

TYPE Shapes = REF ARRAY OF Shape.T;

PROCEDURE TotalArea(READONLY s: ARRAY OF Shape.T): REAL;
PROCEDURE Kind(r: REFANY): TEXT;
PROCEDURE Print(wr: Wr.T; s: Shapes) RAISES {Wr.Failure, Thread.Alerted};
PROCEDURE Grow(s: Shapes; VAR bad: CARDINAL);

END Drawing.
