MODULE StableError;

IMPORT Atom, AtomList, Process, Stdio, Thread, Wr;

PROCEDURE Halt(msg: TEXT) =
  BEGIN
    TRY
      Wr.PutText(Stdio.stderr, "stable storage: " & msg & "\n");
      Wr.Flush(Stdio.stderr)
    EXCEPT
      Wr.Failure, Thread.Alerted => (* the exit is all that is left to do *)
    END;
    Process.Exit(1)
  END Halt;

PROCEDURE ToText(code: AtomList.T): TEXT =
  VAR t: TEXT;
  BEGIN
    IF code = NIL THEN RETURN "no reason given" END;
    t := Atom.ToText(code.head);
    code := code.tail;
    WHILE code # NIL DO
      t := t & ": " & Atom.ToText(code.head);
      code := code.tail
    END;
    RETURN t
  END ToText;

PROCEDURE Code(doing: TEXT; reasons: AtomList.T := NIL): AtomList.T =
  BEGIN
    RETURN AtomList.Cons(Atom.FromText(doing), reasons)
  END Code;

BEGIN
END StableError.
