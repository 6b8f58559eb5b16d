INTERFACE IntTextTbl = Table(Integer, Txt) END IntTextTbl.
