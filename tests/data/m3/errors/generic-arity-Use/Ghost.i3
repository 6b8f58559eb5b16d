INTERFACE Ghost = Nowhere(Integer) END Ghost. (* ERROR "Nowhere" *)
