MODULE Stmts;

PROCEDURE Count(n: Node): CARDINAL =
  VAR k := 0;
  BEGIN
    FOR i := 1 TO 10 BY 2 DO
      i (* ERROR "the left side of ':=' must be a writable designator" *) := i + 1
    END;
    EXIT (* ERROR "EXIT outside a loop" *);
    WHILE n # NIL DO INC(k); n := n.next END;
    Reset(NIL (* ERROR "the actual for VAR formal 'n' must be a writable designator" *));
    Count (* ERROR "the result of 'Count' is discarded: a function is called only in an expression or by EVAL" *)(n);
    RETURN (* ERROR "RETURN in function 'Count' needs a value" *)
  END Count;

PROCEDURE Reset(VAR n: Node) =
  VAR c := Color.Red; r: REFANY := n; m := NEW(MUTEX);
  BEGIN
    CASE c OF
    | Color.Red .. Color.Green => n := NIL
    | Color (* ERROR "CASE labels overlap" *).Green => RETURN
    | 3 (* ERROR "a CASE label must be a constant of the selector's type, an enumeration 'Stmts.Color', found INTEGER" *) => n := NIL
    END;
    TYPECASE n OF
    | Leaf (* ERROR "a TYPECASE arm's type must be a subtype of the selector's type, a REF type 'Stmts.Node', found a REF type 'Stmts.Leaf'" *) => n := NIL
    ELSE
    END;
    TRY
      RAISE (* ERROR "exception 'WithText' takes an argument of TEXT" *) WithText
    EXCEPT
    | Plain (why (* ERROR "a handler binds a name only for exceptions that take an argument" *)) => r := why
    END;
    EVAL m
  END Reset;

BEGIN
END Stmts.
