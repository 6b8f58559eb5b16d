(* Lets a sequence of integers be the element of another sequence. *)
INTERFACE IntSeqElem;
IMPORT IntSeq;
CONST Brand = "IntSeqElem";
TYPE T = IntSeq.T;
PROCEDURE Compare(a, b: T): [-1 .. 1];
END IntSeqElem.
