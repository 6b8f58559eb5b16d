INTERFACE NameImport;

IMPORT Thread AS Th;
FROM Time IMPORT T, Later; (* ERROR "'Later' is not declared in interface 'Time'" *)

TYPE
  Local = RECORD x: INTEGER END;
  A = Text.T; (* ERROR "'Text' is not an imported interface" *)
  B = Thread.Mutex; (* ERROR "'Thread' is not an imported interface" *)
  C = Local.x; (* ERROR "'Local' is not an imported interface" *)
  Ok = Th.Mutex;
  Stamp = T;

CONST K = Th.Nope; (* ERROR "'Nope' is not declared in interface 'Thread'" *)

END NameImport.
