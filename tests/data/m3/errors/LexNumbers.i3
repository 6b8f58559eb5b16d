INTERFACE LexNumbers;

CONST
  Largest = 2147483647;
  AllBits = 16_FFFFFFFF;
  TooBig = 2147483648; (* ERROR "integer literal too large" *)
  Huge = 99999999999999999999999999; (* ERROR "integer literal too large" *)
  HexTooBig = 16_100000000; (* ERROR "integer literal too large" *)
  BadHex = 16_FG; (* ERROR "illegal digit 'G' in base 16" *)
  BadBin = 2_102; (* ERROR "illegal digit '2' in base 2" *)
  BadBase = 17_1; (* ERROR "illegal base" *)
  NoDigits = 16_; (* ERROR "expected digits after '_'" *)
  Dot = 1.; (* ERROR "expected a digit after '.'" *)
  NoExp = 1.0E; (* ERROR "expected a digit in the exponent" *)

END LexNumbers.
