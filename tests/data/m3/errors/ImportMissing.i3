INTERFACE ImportMissing;

IMPORT Thread, NoSuchUnit; (* ERROR "'NoSuchUnit'" *)
FROM Absent IMPORT x; (* ERROR "'Absent'" *)

TYPE T = Thread.Mutex;

END ImportMissing.
