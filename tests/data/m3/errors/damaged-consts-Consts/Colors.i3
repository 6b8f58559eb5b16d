INTERFACE Colors;

TYPE
  T = {Red, Orange, Yellow, Green, Blue, Violet};
  Set = SET OF T;

CONST
  Warm = Set{T.Red, T.Orange, T.Yellow};
  Cold = Set{T.Green .. T.Violet};
  All = Set{FIRST(T) .. LAST(T)};
  Limit = 100;
  Name = "colors";

PROCEDURE Mix(a, b: T): T;

END Colors.
