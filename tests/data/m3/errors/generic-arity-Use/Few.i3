INTERFACE Few = Pair(Integer) END Few. (* ERROR "Pair" *)
