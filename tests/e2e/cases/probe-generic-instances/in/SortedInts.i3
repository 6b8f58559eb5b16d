INTERFACE SortedInts = SortedTable(Integer, IntSeq) END SortedInts.
