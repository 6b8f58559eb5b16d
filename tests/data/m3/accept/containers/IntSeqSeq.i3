INTERFACE IntSeqSeq = Sequence(IntSeqElem) END IntSeqSeq.
