INTERFACE ConstNotConst;

VAR
  v: INTEGER;
  p: REF INTEGER;

TYPE
  R = RECORD f: INTEGER := v END; (* ERROR "constant" *)
  S = [0 .. v]; (* ERROR "constant" *)

CONST
  A = v; (* ERROR "constant" *)
  B = p^; (* ERROR "constant" *)
  C = FIRST(TEXT); (* ERROR "ordinal" *)
  D = LAST(REAL) + v; (* ERROR "constant" *)
  E = TRUE < 1; (* ERROR "'<'" *)
  F = ORD(2.5); (* ERROR "ORD" *)

PROCEDURE P(x := v); (* ERROR "constant" *)

END ConstNotConst.
