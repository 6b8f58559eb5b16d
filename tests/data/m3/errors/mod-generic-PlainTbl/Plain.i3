INTERFACE Plain;

(* A key interface without Hash, and whose Equal takes the wrong types. *)

TYPE T = RECORD a, b: INTEGER END;

CONST Brand = "Plain";

PROCEDURE Equal(a, b: REF T): BOOLEAN;

END Plain.
