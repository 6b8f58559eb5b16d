(* A growable sequence of Elem.T, indexed from 0. *)

GENERIC INTERFACE Sequence(Elem);

CONST Brand = "(Sequence " & Elem.Brand & ")";

TYPE
  T <: Public;
  Public = OBJECT
  METHODS
    init(sizeHint: CARDINAL := 5): T;
    fromArray(READONLY a: ARRAY OF Elem.T): T;
    addhi(READONLY x: Elem.T);
    addlo(READONLY x: Elem.T);
    remhi(): Elem.T;
    get(i: CARDINAL): Elem.T;
    put(i: CARDINAL; READONLY x: Elem.T);
    size(): CARDINAL;
  END;
  Elems = REF ARRAY OF Elem.T;

PROCEDURE Cat(s, u: T): T;
PROCEDURE Sub(s: T; start: CARDINAL; length: CARDINAL := LAST(CARDINAL)): T;
PROCEDURE Sort(s: T; cmp := Elem.Compare);

END Sequence.
