INTERFACE PlainTbl = Table(Plain, Integer) END PlainTbl.
