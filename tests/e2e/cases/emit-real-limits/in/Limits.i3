INTERFACE Limits;

(* Field defaults at the limits of each floating-point type, written into
   the module inside an anonymous record type; the largest REAL as the
   library's float interfaces spell it. *)

<* STABLE UPDATE METHODS set *>

CONST
  MaxFinite: REAL = 3.40282347E+38;
  MinPositive = 1.40129846E-45;

TYPE
  T = OBJECT
  METHODS
    set(r: RECORD
             big: REAL := MaxFinite;
             tiny: REAL := MinPositive;
             low: LONGREAL := FIRST(LONGREAL);
             high: LONGREAL := LAST(LONGREAL);
             least: LONGREAL := 4.9406564584124654D-324;
             wide: EXTENDED := LAST(EXTENDED);
             third: LONGREAL := 1.0D0 / 3.0D0;
           END);
  END;

END Limits.
