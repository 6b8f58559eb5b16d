INTERFACE Tables;

IMPORT IntSeq, TextSeq, PtSeq, IntSeqSeq, SortedInts, Pt;

TYPE
  Sheet = OBJECT
    rows: IntSeqSeq.T;
    names: TextSeq.T;
    marks: PtSeq.T;
    index: SortedInts.T;
  METHODS
    addRow(row: IntSeq.T);
    mark(READONLY p: Pt.T);
    ordered(): IntSeq.T;
  END;

CONST Brands = IntSeq.Brand & TextSeq.Brand & IntSeqSeq.Brand & SortedInts.Brand;

PROCEDURE Copy(READONLY a: ARRAY OF PtSeq.Elems): REF ARRAY OF IntSeq.T;

END Tables.
