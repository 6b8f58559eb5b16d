(* A spreadsheet whose cells are kept in instances of one generic
   sequence; the arguments of its updates are the instances' types. *)
INTERFACE SheetLog;

IMPORT IntSeq, PtSeq, IntSeqSeq, SortedInts, Pt, Integer;

<* STABLE UPDATE METHODS ANY *>

TYPE
  Cell = RECORD at: Pt.T; value: Integer.T; sign: [-1 .. 1] END;
  T = OBJECT
    rows: IntSeqSeq.T;
  METHODS
    addRow(row: IntSeq.T; READONLY cells: ARRAY OF Cell);
    mark(READONLY p: Pt.T; marks: PtSeq.Elems);
    index(table: SortedInts.T; READONLY keys: ARRAY [0 .. 2] OF Integer.T);
  END;

END SheetLog.
