INTERFACE RevB;

IMPORT Opq;

REVEAL Opq.T = BRANDED "B" OBJECT b: CHAR END; (* ERROR "revealed twice" *)

END RevB.
