INTERFACE TextIntTbl = Table(Txt, Integer) END TextIntTbl.
