INTERFACE NameKind;

CONST C = 1;
TYPE T = INTEGER;
VAR v: INTEGER;
EXCEPTION X;
PROCEDURE P();

TYPE
  U = C; (* ERROR "'C' is a constant, not a type" *)
  W = v; (* ERROR "'v' is a variable, not a type" *)
  Y = X; (* ERROR "'X' is an exception, not a type" *)
  Z = P; (* ERROR "'P' is a procedure, not a type" *)

CONST
  D = T; (* ERROR "'T' is a type, not a constant" *)
  F = X; (* ERROR "'X' is an exception, not a constant" *)

PROCEDURE Q() RAISES {C}; (* ERROR "'C' is a constant, not an exception" *)
PROCEDURE S(VAR x: T) RAISES {T}; (* ERROR "'T' is a type, not an exception" *)

END NameKind.
