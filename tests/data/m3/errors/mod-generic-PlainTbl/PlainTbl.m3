MODULE PlainTbl = Table(Plain, Integer) END PlainTbl.
