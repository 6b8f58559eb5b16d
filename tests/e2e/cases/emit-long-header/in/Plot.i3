INTERFACE Plot;

<* STABLE UPDATE METHODS drawSegment *>

EXCEPTION OutOfRange(INTEGER);
EXCEPTION BadColour;
EXCEPTION CanvasClosed;

TYPE
  Colour = {Red, Green, Blue, Black};
  Canvas = OBJECT
  METHODS
    drawSegment(fromX, fromY, toX, toY: INTEGER; colour: Colour;
                READONLY dashPattern: ARRAY OF BOOLEAN; VAR segmentsDrawn: CARDINAL)
      : BOOLEAN RAISES {OutOfRange, BadColour, CanvasClosed};
  END;
  T <: Canvas;

END Plot.
