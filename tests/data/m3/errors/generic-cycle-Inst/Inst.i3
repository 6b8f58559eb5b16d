INTERFACE Inst = G(Integer) END Inst.
