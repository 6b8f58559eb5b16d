INTERFACE Queue;

(* A bounded queue shared between threads. *)

IMPORT Thread;

TYPE
  T <: Public;
  Public = OBJECT
  METHODS
    init(capacity: CARDINAL): T;
    put(x: REFANY) RAISES {Thread.Alerted};
    get(): REFANY RAISES {Thread.Alerted};
  END;

END Queue.
