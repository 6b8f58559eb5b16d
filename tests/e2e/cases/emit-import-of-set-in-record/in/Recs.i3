INTERFACE Recs;

IMPORT Sets;

TYPE R = RECORD bits: Sets.Small END;

END Recs.
