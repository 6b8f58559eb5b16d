INTERFACE Top;

IMPORT Mid;
FROM Mid IMPORT Lock, Key; (* ERROR "'Key' is not declared in interface 'Mid'" *)

TYPE
  Ok = Mid.Lock;
  AlsoOk = Lock;
  Bad = Thread.Mutex; (* ERROR "'Thread' is not an imported interface" *)

END Top.
