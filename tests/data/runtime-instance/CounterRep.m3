MODULE CounterRep = StableRep(Counter) END CounterRep.
