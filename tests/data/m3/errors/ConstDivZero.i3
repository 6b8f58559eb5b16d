INTERFACE ConstDivZero;

CONST
  Zero = 0;
  A = 1 DIV 0; (* ERROR "division by zero" *)
  B = 5 MOD Zero; (* ERROR "division by zero" *)
  C = 7 DIV (Zero * 3); (* ERROR "division by zero" *)
  D = 1.0 / 0.0; (* ERROR "division by zero" *)
  E = 2.0D0 / (1.0D0 - 1.0D0); (* ERROR "division by zero" *)
  Fine = 0 DIV 5 + 0 MOD 5;

END ConstDivZero.
