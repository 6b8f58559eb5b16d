MODULE IntTextTbl = Table(Integer, Txt) END IntTextTbl.
