INTERFACE ImportSelf;

IMPORT ImportSelf; (* ERROR "cycle" *)

END ImportSelf.
