(* This file holds the interface Renamed and so cannot be found as Misnamed. *)
INTERFACE Renamed; (* ERROR "Renamed" *)

TYPE T = INTEGER;

END Renamed.
