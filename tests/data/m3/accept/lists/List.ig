GENERIC INTERFACE List(Elem);

(* Immutable singly linked lists of Elem.T. *)

CONST Brand = "(List " & Elem.Brand & ")";

TYPE T = BRANDED Brand REF RECORD head: Elem.T; tail: T END;

PROCEDURE Cons(READONLY head: Elem.T; tail: T): T;
PROCEDURE List1(READONLY e1: Elem.T): T;
PROCEDURE List2(READONLY e1, e2: Elem.T): T;
PROCEDURE Length(l: T): CARDINAL;
PROCEDURE Nth(l: T; n: CARDINAL): Elem.T;
PROCEDURE Member(l: T; READONLY e: Elem.T): BOOLEAN;
PROCEDURE Append(l1, l2: T): T;
PROCEDURE Reverse(l: T): T;
PROCEDURE Sort(l: T; c := Elem.Compare): T;

END List.
