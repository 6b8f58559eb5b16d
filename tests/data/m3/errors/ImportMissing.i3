INTERFACE ImportMissing;

IMPORT Thread, NoSuchUnit; (* ERROR "interface NoSuchUnit not found" *)
FROM Absent IMPORT x; (* ERROR "interface Absent not found" *)

TYPE T = Thread.Mutex;

END ImportMissing.
