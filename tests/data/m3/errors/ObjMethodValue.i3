INTERFACE ObjMethodValue;

TYPE
  A = OBJECT METHODS m(); END;
  B = A OBJECT OVERRIDES m := A.n; END; (* ERROR "'n' is not a method" *)
  C = A OBJECT METHODS k() := ROOT.m; END; (* ERROR "'m' is not a method of ROOT" *)
  D = A OBJECT OVERRIDES m := A.m; END;
  Hidden <: A;
  E = A OBJECT METHODS k() := Hidden.k; END; (* ERROR "'k' lies beyond an opaque type" *)

END ObjMethodValue.
