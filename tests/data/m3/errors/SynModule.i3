MODULE SynModule; (* ERROR "expected INTERFACE, found MODULE" *)

BEGIN
END SynModule.
