INTERFACE UseThread;

IMPORT Thread;

TYPE
  Worker = Thread.Closure OBJECT
    id: CARDINAL;
  OVERRIDES
    apply := Work;
  END;

  Pool = Thread.Mutex OBJECT
    idle: Thread.Condition;
    workers: REF ARRAY OF Thread.T;
  END;

PROCEDURE Work(self: Worker): REFANY;
PROCEDURE Wait(p: Pool; lock: Thread.Mutex) RAISES {Thread.Alerted};

VAR mu: MUTEX;

END UseThread.
