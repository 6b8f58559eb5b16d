MODULE Queue;

IMPORT Thread;

REVEAL
  T = Public BRANDED "Queue" OBJECT
    mu: MUTEX;
    nonEmpty, nonFull: Thread.Condition;
    items: REF ARRAY OF REFANY;
    head, count: CARDINAL := 0;
  OVERRIDES
    init := Init;
    put := Put;
    get := Get;
  END;

PROCEDURE Init(q: T; capacity: CARDINAL): T =
  BEGIN
    q.mu := NEW(MUTEX);
    q.nonEmpty := NEW(Thread.Condition);
    q.nonFull := NEW(Thread.Condition);
    q.items := NEW(REF ARRAY OF REFANY, MAX(capacity, 1));
    RETURN q
  END Init;

PROCEDURE Put(q: T; x: REFANY) RAISES {Thread.Alerted} =
  BEGIN
    LOCK q.mu DO
      WHILE q.count = NUMBER(q.items^) DO Thread.AlertWait(q.mu, q.nonFull) END;
      q.items[(q.head + q.count) MOD NUMBER(q.items^)] := x;
      INC(q.count)
    END;
    Thread.Signal(q.nonEmpty)
  END Put;

PROCEDURE Get(q: T): REFANY RAISES {Thread.Alerted} =
  VAR x: REFANY;
  BEGIN
    LOCK q.mu DO
      WHILE q.count = 0 DO Thread.AlertWait(q.mu, q.nonEmpty) END;
      x := q.items[q.head];
      q.items[q.head] := NIL;
      q.head := (q.head + 1) MOD NUMBER(q.items^);
      DEC(q.count)
    END;
    Thread.Signal(q.nonFull);
    RETURN x
  END Get;

BEGIN
END Queue.
