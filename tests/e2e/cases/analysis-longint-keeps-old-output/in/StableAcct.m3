(* StableAcct.m3 left by an earlier run; a failed run must not touch it. *)
