MODULE TextIntTbl = Table(Txt, Integer) END TextIntTbl.
