INTERFACE LexDot;

CONST
  Half = .5; (* ERROR "found '.'" *)
  Fine = 0.5;

END LexDot.
