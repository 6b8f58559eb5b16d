INTERFACE OneCounter = Counter() END OneCounter.
