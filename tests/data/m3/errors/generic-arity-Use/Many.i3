INTERFACE Many = Pair(Integer, Integer, Integer) END Many. (* ERROR "Pair" *)
