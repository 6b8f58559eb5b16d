INTERFACE PtSeq = Sequence(Pt) END PtSeq.
