INTERFACE CounterRep = StableRep(Counter) END CounterRep.
