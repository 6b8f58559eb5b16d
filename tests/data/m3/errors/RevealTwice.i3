INTERFACE RevealTwice;

TYPE
  T <: ROOT;
  Plain = REF INTEGER;

REVEAL
  T = BRANDED "first" OBJECT END;
  T = BRANDED "second" OBJECT END; (* ERROR "revealed twice" *)
  Plain = BRANDED REF INTEGER; (* ERROR "opaque" *)
  Nothing <: ROOT; (* ERROR "undeclared identifier 'Nothing'" *)

END RevealTwice.
