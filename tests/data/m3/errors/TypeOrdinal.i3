INTERFACE TypeOrdinal;

TYPE
  A = ARRAY REAL OF INTEGER; (* ERROR "ordinal" *)
  S = SET OF TEXT; (* ERROR "ordinal" *)
  R = [1.0 .. 2.0]; (* ERROR "ordinal" *)
  M = ['a' .. 10]; (* ERROR "subrange" *)
  L = ARRAY LONGREAL OF CHAR; (* ERROR "ordinal" *)
  F = ARRAY [0 .. 3] OF ARRAY OF INTEGER; (* ERROR "open array" *)
  Fine = ARRAY OF ARRAY OF INTEGER;
  AlsoFine = SET OF ['a' .. 'z'];

END TypeOrdinal.
