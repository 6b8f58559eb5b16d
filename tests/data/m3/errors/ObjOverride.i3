INTERFACE ObjOverride;

TYPE
  A = OBJECT METHODS m(); END;
  B = A OBJECT OVERRIDES n := P; END; (* ERROR "'n'" *)
  C = A OBJECT OVERRIDES m := P; END;

PROCEDURE P(self: A);

END ObjOverride.
