MODULE SynModule; (* ERROR "holds a module, not an interface" *)

BEGIN
END SynModule.
