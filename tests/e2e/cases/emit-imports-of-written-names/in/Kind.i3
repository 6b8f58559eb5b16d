INTERFACE Kind;

TYPE
  T = {Low, Normal, Urgent};
  Flags = SET OF T;

END Kind.
