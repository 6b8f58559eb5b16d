INTERFACE ConstOverflow;

TYPE Color = {Red, Green, Blue};

CONST
  Lowest = FIRST(INTEGER);
  Highest = LAST(INTEGER);
  A = Highest + 1; (* ERROR "overflow" *)
  B = 65536 * 65536; (* ERROR "overflow" *)
  C = -Lowest; (* ERROR "overflow" *)
  D = ABS(Lowest); (* ERROR "overflow" *)
  E = Lowest DIV -1; (* ERROR "overflow" *)
  F = Lowest - 1; (* ERROR "overflow" *)
  G = LAST(CARDINAL) + 1; (* ERROR "overflow" *)
  H: [0 .. 10] = 11; (* ERROR "range" *)
  K = VAL(5, Color); (* ERROR "range" *)
  Fine = Lowest + Highest;

END ConstOverflow.
