INTERFACE SynSemicolon;

CONST
  A = 1
  B = 2; (* ERROR "expected ';', found 'B'" *)
  C = 3;

TYPE
  R = RECORD a: INTEGER b: CHAR END; (* ERROR "found 'b'" *)
  S = RECORD a: INTEGER; b: CHAR END;

PROCEDURE P(x: INTEGER)
PROCEDURE Q(y: INTEGER); (* ERROR "expected ';', found PROCEDURE" *)

END SynSemicolon.
