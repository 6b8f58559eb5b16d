INTERFACE TextSeq = Sequence(Txt) END TextSeq.
