INTERFACE RecIllegal;

TYPE
  R = RECORD next: R END; (* ERROR "illegal recursive declaration" *)
  A = ARRAY [0 .. 1] OF A; (* ERROR "illegal recursive declaration" *)
  P = Q; Q = P; (* ERROR "illegal recursive declaration" *)
  S = S; (* ERROR "illegal recursive declaration" *)
  Outer = RECORD inner: RECORD back: Outer END END; (* ERROR "illegal recursive declaration" *)
  Sized = ARRAY [0 .. BITSIZE(Sized)] OF CHAR; (* ERROR "illegal recursive declaration" *)
  Fine = REF RECORD next: Fine END;
  AlsoFine = OBJECT next: AlsoFine; visit: PROCEDURE (x: AlsoFine) END;

CONST
  X = Y; Y = X; (* ERROR "illegal recursive declaration" *)
  Z = Z + 1; (* ERROR "illegal recursive declaration" *)

END RecIllegal.
