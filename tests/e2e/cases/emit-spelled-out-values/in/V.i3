INTERFACE V;

(* Values and bounds the module spells out: an element of an anonymous
   enumeration in a default, a BOOLEAN subrange, read bounds at an end of
   INTEGER, and open arrays of several dimensions, which may be empty. *)

<* STABLE UPDATE METHODS m, n *>

TYPE
  E = {A, B};
  T = OBJECT
  METHODS
    m(r: RECORD
           e: {A, B} := E.B;
         END;
      b: [FALSE..TRUE]);
    n(up: [0..LAST(INTEGER)]; down: [FIRST(INTEGER)..-1];
      cube: ARRAY OF ARRAY OF ARRAY OF CHAR);
  END;

END V.
