INTERFACE Base;

IMPORT Kind;

TYPE
  T = OBJECT id: INTEGER END;
  Row = ARRAY [0 .. 3] OF Kind.T;

END Base.
