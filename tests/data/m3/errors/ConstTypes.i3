INTERFACE ConstTypes;

TYPE Color = {Red, Green};

CONST
  A = 1 + 'a'; (* ERROR "'+'" *)
  B = "x" & 3; (* ERROR "'&'" *)
  C = NOT 3; (* ERROR "NOT" *)
  D = 1 / 2; (* ERROR "'/'" *)
  E = 3.5 DIV 2.0; (* ERROR "DIV" *)
  F = 1.0 + 1.0D0; (* ERROR "'+'" *)
  G = Color.Red + 1; (* ERROR "'+'" *)
  H: TEXT = 5; (* ERROR "TEXT" *)
  Fine = ORD(Color.Green) + 1;

END ConstTypes.
