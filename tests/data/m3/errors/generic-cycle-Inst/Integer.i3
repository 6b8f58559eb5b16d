INTERFACE Integer;

TYPE T = INTEGER;

END Integer.
