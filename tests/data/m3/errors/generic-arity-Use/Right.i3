INTERFACE Right = Pair(Integer, Integer) END Right.
