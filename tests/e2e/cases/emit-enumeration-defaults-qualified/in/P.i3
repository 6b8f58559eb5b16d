INTERFACE P;

(* Defaults of enumeration and set fields inside an anonymous record type,
   which the module writes out in full: an element is named through its
   type, since a bare element name is not in scope in the module. *)

IMPORT J;

<* STABLE UPDATE METHODS m *>

TYPE
  T = OBJECT
  METHODS
    m(r: RECORD
           c: J.Color := J.Color.Green;
           s: J.Colors := J.Colors{J.Color.Red};
           b: BOOLEAN := TRUE;
         END);
  END;

END P.
