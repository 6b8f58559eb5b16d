INTERFACE CycC;

IMPORT Thread, CycA; (* ERROR "cycle" *)

TYPE T = Thread.Mutex;

END CycC.
