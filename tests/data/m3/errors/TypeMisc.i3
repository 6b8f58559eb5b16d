INTERFACE TypeMisc;

CONST Count = 5;

TYPE
  N = BITS -1 FOR INTEGER; (* ERROR "BITS" *)
  H = BITS 1.5 FOR INTEGER; (* ERROR "BITS" *)
  Rec = RECORD END;
  O1 = Rec OBJECT END; (* ERROR "must be an object type" *)
  O2 = INTEGER OBJECT END; (* ERROR "must be an object type" *)
  Opq <: REFANY;
  O3 = Opq OBJECT END; (* ERROR "must be an object type" *)
  B1 = BRANDED 3 REF INTEGER; (* ERROR "brand" *)
  B2 = BRANDED 'c' OBJECT END; (* ERROR "brand" *)
  B3 = BRANDED Count REF CHAR; (* ERROR "brand" *)
  Fine = BRANDED "fine" REF CHAR;

END TypeMisc.
