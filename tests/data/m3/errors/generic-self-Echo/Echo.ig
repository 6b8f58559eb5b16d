(* Binds the formal to the instance being made. *)
GENERIC INTERFACE Echo(Of);

TYPE T = Of.T;

END Echo.
