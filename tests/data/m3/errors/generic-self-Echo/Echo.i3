INTERFACE Echo = Echo(Echo) END Echo. (* ERROR "cycle" *)
