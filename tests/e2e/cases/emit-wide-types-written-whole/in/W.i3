INTERFACE W;

(* LONGINT and WIDECHAR where no log needs their values: behind a reference
   (logged as the reference) and in results (never logged). The module
   writes their types whole. *)

<* STABLE UPDATE METHODS m, size *>

TYPE
  Big = REF LONGINT;
  T = OBJECT
  METHODS
    m(p: REF LONGINT; q: Big; w: REF ARRAY OF WIDECHAR): ARRAY [0 .. 1] OF LONGINT;
    size(): LONGINT;
  END;

END W.
