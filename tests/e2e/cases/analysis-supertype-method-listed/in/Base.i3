INTERFACE Base;

TYPE
  T = OBJECT METHODS open(name: TEXT); close(); END;

END Base.
