MODULE Drawing;

IMPORT Shape, Circle, Rect, Wr, Thread, Fmt;

PROCEDURE TotalArea(READONLY s: ARRAY OF Shape.T): REAL =
  VAR sum := 0.0;
  BEGIN
    FOR i := FIRST(s) TO LAST(s) DO
      IF s[i] # NIL THEN sum := sum + s[i].area() END
    END;
    RETURN sum
  END TotalArea;

PROCEDURE Kind(r: REFANY): TEXT =
  BEGIN
    TYPECASE r OF
    | NULL => RETURN "nothing"
    | Circle.T (c) => RETURN "circle of radius " & Fmt.Real(c.radius())
    | Rect.Square => RETURN "square"
    | Rect.T (rc) => RETURN "rectangle " & Fmt.Real(rc.w) & "x" & Fmt.Real(rc.h)
    | Shape.T => RETURN "shape"
    | REF INTEGER (ri) => RETURN "integer " & Fmt.Int(ri^)
    | TEXT (t) => RETURN "text \"" & t & "\""
    | REF ARRAY OF CHAR, REF ARRAY OF INTEGER => RETURN "array"
    ELSE
      RETURN "something else"
    END
  END Kind;

PROCEDURE Print(wr: Wr.T; s: Shapes) RAISES {Wr.Failure, Thread.Alerted} =
  BEGIN
    FOR i := 0 TO LAST(s^) DO
      Wr.PutText(wr, Fmt.Pad(Fmt.Int(i), 3) & ": " & s[i].describe() & "\n")
    END;
    Wr.Flush(wr)
  END Print;

PROCEDURE Grow(s: Shapes; VAR bad: CARDINAL) =
  BEGIN
    bad := 0;
    FOR i := 0 TO NUMBER(s^) - 1 DO
      TRY
        s[i].scale();
        Shape.Check(s[i])
      EXCEPT
        Shape.Degenerate (d) => INC(bad); d.scale(by := 10.0)
      END
    END
  END Grow;

BEGIN
END Drawing.
