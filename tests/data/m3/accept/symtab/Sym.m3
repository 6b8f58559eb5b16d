MODULE Sym EXPORTS Sym, Main;

IMPORT Atom, SymRep, Stdio, Wr, Rd, Thread, Text, Fmt;
FROM Thread IMPORT Mutex;
IMPORT Word AS W;

<* FATAL Thread.Alerted *>

REVEAL
  Scope = ScopePublic BRANDED "Sym.Scope" OBJECT
    first: T := NIL;
    count := 0;
  OVERRIDES
    enter := Enter;
    lookup := Lookup;
  END;

TYPE
  Names = ARRAY [1 .. 3] OF TEXT;
  Visit = PROCEDURE (t: T): BOOLEAN RAISES {};

EXCEPTION Local;

CONST
  Reserved = Names{"BEGIN", "END", "VAR"};
  KindNames = ARRAY Kind OF TEXT{"var", "proc", "type"};

VAR
  mu: Mutex := NEW(Mutex);
  lastVisit: Visit := NIL;

<* INLINE *>
PROCEDURE Name(t: T): TEXT =
  BEGIN
    RETURN Atom.ToText(t.name)
  END Name;

PROCEDURE KindOf(t: T): Kind =
  BEGIN
    RETURN t.kind
  END KindOf;

PROCEDURE NewScope(parent: Scope := NIL): Scope =
  BEGIN
    RETURN NEW(Scope, parent := parent)
  END NewScope;

PROCEDURE Enter(s: Scope; name: Atom.T; kind: Kind): T RAISES {Duplicate} =
  VAR t: T;
  BEGIN
    LOCK mu DO
      IF Lookup(s, name) # NIL THEN RAISE Duplicate(name) END;
      t := NEW(T, name := name, kind := kind, next := s.first);
      s.first := t;
      INC(s.count)
    END;
    RETURN t
  END Enter;

PROCEDURE Lookup(s: Scope; name: Atom.T): T =
  VAR t: T;
  BEGIN
    WHILE s # NIL DO
      t := s.first;
      WHILE t # NIL DO
        IF Atom.Equal(t.name, name) THEN RETURN t END;
        t := t.next
      END;
      s := s.parent
    END;
    RETURN NIL
  END Lookup;

PROCEDURE Each(s: Scope; v: Visit): CARDINAL =
  VAR n := 0; t := s.first;
  BEGIN
    lastVisit := v;
    REPEAT
      IF t = NIL THEN EXIT END;
      IF v(t) THEN INC(n) END;
      t := t.next
    UNTIL FALSE;
    RETURN n
  END Each;

PROCEDURE IsProc(t: T): BOOLEAN =
  BEGIN
    RETURN t.kind = Kind.Proc
  END IsProc;

PROCEDURE ReadNames(rd: Rd.T; s: Scope): CARDINAL RAISES {Rd.Failure} =
  VAR line: TEXT; n := 0;
  BEGIN
    WHILE NOT Rd.EOF(rd) DO
      TRY
        line := Rd.GetLine(rd);
        FOR i := FIRST(Reserved) TO LAST(Reserved) DO
          IF Text.Equal(line, Reserved[i]) THEN RAISE Local END
        END;
        EVAL s.enter(Atom.FromText(line), VAL(n MOD NUMBER(Kind), Kind));
        INC(n)
      EXCEPT
      | Rd.EndOfFile => RETURN n
      | Local, Duplicate => (* skipped *)
      END
    END;
    RETURN n
  END ReadNames;

PROCEDURE Report(s: Scope) RAISES {Wr.Failure} =
  VAR t := s.first; r: REFANY;
  BEGIN
    WHILE t # NIL DO
      r := t;
      IF ISTYPE(r, T) AND NARROW(r, T).kind IN SET OF Kind{Kind.Var, Kind.Type} THEN
        Wr.PutText(Stdio.stdout, Fmt.F("%s: %s\n", Name(t), KindNames[t.kind]))
      END;
      t := t.next
    END;
    Wr.PutText(Stdio.stdout, Fmt.Int(W.And(s.count, 16_FF)) & "\n")
  END Report;

VAR
  global := NewScope();
  inner := NewScope(parent := global);
  counts := NEW(REF ARRAY OF INTEGER, 3);
  copy: REF ARRAY OF INTEGER;

BEGIN
  counts^ := ARRAY OF INTEGER{1, 2, 3};
  copy := NEW(REF ARRAY OF INTEGER, NUMBER(counts^));
  copy^ := counts^;
  TRY
    EVAL ReadNames(Stdio.stdin, inner);
    EVAL Each(inner, IsProc);
    Report(inner);
    TRY
      EVAL global.enter(Atom.FromText("x"), Kind.Var);
      EVAL global.enter(Atom.FromText("x"), Kind.Var)
    EXCEPT
      Duplicate (a) => Wr.PutText(Stdio.stderr, "twice: " & Atom.ToText(a) & "\n")
    END
  EXCEPT
  | Rd.Failure (why) => EVAL why
  | Wr.Failure (why) => EVAL why
  END;
  LOOP
    TRY
      IF inner.lookup(Atom.FromText("y")) = NIL THEN EXIT END
    FINALLY
      inner := NIL
    END
  END
END Sym.
