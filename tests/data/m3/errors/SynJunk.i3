INTERFACE SynJunk;

TYPE T = INTEGER;

END SynJunk.
TYPE U = CHAR; (* ERROR "expected end of file, found TYPE" *)
