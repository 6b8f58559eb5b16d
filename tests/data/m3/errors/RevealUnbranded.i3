INTERFACE RevealUnbranded;

TYPE
  T <: ROOT;
  U <: REFANY;
  V <: INTEGER; (* ERROR "must be a reference type" *)

REVEAL
  T = OBJECT a: INTEGER END; (* ERROR "brand" *)
  U = REF INTEGER; (* ERROR "brand" *)

END RevealUnbranded.
