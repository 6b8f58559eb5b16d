INTERFACE Use;

IMPORT Few, Many, Ghost, Right;

TYPE Both = Right.T;

END Use.
