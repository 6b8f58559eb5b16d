GENERIC MODULE List(Elem);

PROCEDURE Cons(READONLY head: Elem.T; tail: T): T =
  VAR l := NEW(T);
  BEGIN
    l.head := head;
    l.tail := tail;
    RETURN l
  END Cons;

PROCEDURE List1(READONLY e1: Elem.T): T =
  BEGIN
    RETURN Cons(e1, NIL)
  END List1;

PROCEDURE List2(READONLY e1, e2: Elem.T): T =
  BEGIN
    RETURN Cons(e1, List1(e2))
  END List2;

PROCEDURE Length(l: T): CARDINAL =
  VAR n: CARDINAL := 0;
  BEGIN
    WHILE l # NIL DO INC(n); l := l.tail END;
    RETURN n
  END Length;

PROCEDURE Nth(l: T; n: CARDINAL): Elem.T =
  BEGIN
    WHILE n > 0 DO l := l.tail; DEC(n) END;
    RETURN l.head
  END Nth;

PROCEDURE Member(l: T; READONLY e: Elem.T): BOOLEAN =
  BEGIN
    WHILE l # NIL DO
      IF Elem.Equal(l.head, e) THEN RETURN TRUE END;
      l := l^.tail
    END;
    RETURN FALSE
  END Member;

PROCEDURE Append(l1, l2: T): T =
  BEGIN
    IF l1 = NIL THEN RETURN l2 END;
    RETURN NEW(T, head := l1.head, tail := Append(l1.tail, l2))
  END Append;

PROCEDURE Reverse(l: T): T =
  VAR res: T := NIL;
  BEGIN
    WHILE l # NIL DO res := Cons(l.head, res); l := l.tail END;
    RETURN res
  END Reverse;

(* Merge sort on a copy of the cells, in an open array. *)
PROCEDURE Sort(l: T; c := Elem.Compare): T =
  VAR
    n := Length(l);
    a := NEW(REF ARRAY OF Elem.T, n);
    b := NEW(REF ARRAY OF Elem.T, n);
    res: T := NIL;

  PROCEDURE Merge(lo, mid, hi: CARDINAL) =
    VAR i := lo; j := mid; k := lo;
    BEGIN
      WHILE k < hi DO
        IF j >= hi OR i < mid AND c(a[i], a[j]) <= 0 THEN
          b[k] := a[i]; INC(i)
        ELSE
          b[k] := a[j]; INC(j)
        END;
        INC(k)
      END;
      SUBARRAY(a^, lo, hi - lo) := SUBARRAY(b^, lo, hi - lo)
    END Merge;

  PROCEDURE MergeSort(lo, hi: CARDINAL) =
    BEGIN
      IF hi - lo < 2 THEN RETURN END;
      WITH mid = (lo + hi) DIV 2 DO
        MergeSort(lo, mid);
        MergeSort(mid, hi);
        Merge(lo, mid, hi)
      END
    END MergeSort;

  BEGIN
    FOR i := 0 TO n - 1 DO a[i] := l.head; l := l.tail END;
    MergeSort(0, n);
    FOR i := LAST(a^) TO FIRST(a^) BY -1 DO res := Cons(a[i], res) END;
    RETURN res
  END Sort;

BEGIN
END List.
