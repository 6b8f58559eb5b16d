MODULE Main;

(* A program that exercises the statement forms: workers on a queue,
   matrices, sets, a small state machine and exceptions with arguments. *)

IMPORT Stdio, Wr, Thread, Fmt, Queue, Text, Word;
FROM Fmt IMPORT Int;

<* FATAL Wr.Failure, Thread.Alerted *>

TYPE
  Color = {Red, Orange, Yellow, Green, Blue, Indigo, Violet};
  Colors = SET OF Color;
  Point = RECORD x, y: INTEGER := 0 END;
  Segment = ARRAY [0 .. 1] OF Point;
  Matrix = ARRAY [1 .. 3], [1 .. 3] OF INTEGER;
  Grid = REF ARRAY OF ARRAY OF CHAR;
  Packed = RECORD
    flag: BITS 1 FOR BOOLEAN;
    small: BITS 7 FOR [0 .. 127];
    color: BITS 8 FOR Color;
  END;
  Job = REF RECORD id: CARDINAL; data: TEXT END;
  Worker = Thread.Closure OBJECT
    q: Queue.T;
    done: CARDINAL := 0;
  OVERRIDES
    apply := Work;
  END;
  Visitor = OBJECT
    seen: CARDINAL := 0;
  METHODS
    visit(p: Point): BOOLEAN := Always;
  END;
  State = {Start, InNumber, InName, Done};
  IntOp = PROCEDURE (a, b: INTEGER): INTEGER;
  Failure = RECORD code: INTEGER; why: TEXT END;

EXCEPTION
  Parse(Failure);
  Stop;
  Code(INTEGER);

CONST
  Warm = Colors{Color.Red .. Color.Yellow};
  Cold = Colors{Color.Blue, Color.Indigo, Color.Violet};
  Origin = Point{};
  Diagonal = Segment{Origin, Point{x := 1, y := 1}};
  Identity = Matrix{ARRAY [1 .. 3] OF INTEGER{1, 0, 0},
                    ARRAY [1 .. 3] OF INTEGER{0, 1, 0},
                    ARRAY [1 .. 3] OF INTEGER{0, 0, 1}};
  Bell = '\007';
  Newline = "\n";
  Banner = "Tab\there, quote \" and backslash \\ and \'" & Newline;
  Big = 16_7FFFFFFF;
  Mask = 2_1111;
  Ratio = 1.5E-3;
  Precise = 2.718281828D0;
  Huge = 1.0X10;

VAR
  out := Stdio.stdout;
  total: INTEGER := 0;
  ops := ARRAY [0 .. 2] OF IntOp{Add, Sub, Word.And};

PROCEDURE Add(a, b: INTEGER): INTEGER = BEGIN RETURN a + b END Add;
PROCEDURE Sub(a, b: INTEGER): INTEGER = BEGIN RETURN a - b END Sub;

PROCEDURE Always(<*UNUSED*> v: Visitor; <*UNUSED*> p: Point): BOOLEAN =
  BEGIN
    RETURN TRUE
  END Always;

PROCEDURE Work(w: Worker): REFANY =
  BEGIN
    LOOP
      TYPECASE w.q.get() OF
      | NULL => EXIT
      | Job (j) => INC(w.done); EVAL Text.Length(j.data)
      ELSE
      END
    END;
    RETURN NIL
  END Work;

PROCEDURE Multiply(READONLY a, b: Matrix): Matrix =
  VAR c: Matrix;
  BEGIN
    FOR i := FIRST(a) TO LAST(a) DO
      FOR j := FIRST(a[i]) TO LAST(a[i]) DO
        c[i, j] := 0;
        FOR k := 1 TO 3 DO c[i][j] := c[i, j] + a[i, k] * b[k, j] END
      END
    END;
    RETURN c
  END Multiply;

PROCEDURE Describe(c: Color): TEXT =
  BEGIN
    CASE c OF
    | Color.Red .. Color.Yellow => RETURN "warm"
    | Color.Green => RETURN "green"
    ELSE
      RETURN "cold"
    END
  END Describe;

(* A small scanner: a nested procedure updates the locals of its parent. *)
PROCEDURE Scan(t: TEXT): CARDINAL RAISES {Parse} =
  VAR
    state := State.Start;
    numbers: CARDINAL := 0;
    value := 0;

  PROCEDURE Fail(why: TEXT; at: CARDINAL) RAISES {Parse} =
    BEGIN
      RAISE Parse(Failure{code := at, why := why})
    END Fail;

  PROCEDURE Digit(c: CHAR) =
    BEGIN
      value := value * 10 + ORD(c) - ORD('0');
      IF value > Big DIV 10 THEN value := 0 END
    END Digit;

  BEGIN
    FOR i := 0 TO Text.Length(t) - 1 DO
      WITH c = Text.GetChar(t, i) DO
        CASE state OF
        | State.Start, State.Done =>
            IF c IN SET OF CHAR{'0' .. '9'} THEN state := State.InNumber; value := 0; Digit(c)
            ELSIF c IN SET OF CHAR{'a' .. 'z'} THEN state := State.InName
            ELSIF c # ' ' THEN Fail("unexpected " & Text.FromChar(c), i)
            END
        | State.InNumber =>
            IF c >= '0' AND c <= '9' THEN Digit(c) ELSE INC(numbers); state := State.Done END
        | State.InName =>
            IF c = ' ' THEN state := State.Start END
        END
      END
    END;
    <* ASSERT state # State.InName OR numbers >= 0 *>
    IF state = State.InNumber THEN INC(numbers) END;
    RETURN numbers
  END Scan;

PROCEDURE Classify(n: INTEGER) RAISES {Stop, Code} =
  BEGIN
    IF n < 0 THEN RAISE Stop ELSIF n > 100 THEN RAISE Code(n) END
  END Classify;

PROCEDURE Attempt(n: INTEGER): TEXT =
  VAR log := "";
  BEGIN
    TRY
      TRY
        Classify(n);
        log := "ok"
      EXCEPT
      | Stop => log := "stop"; RETURN log
      | Code (c) => log := "code " & Int(c)
      END
    FINALLY
      INC(total)
    END;
    RETURN log
  END Attempt;

PROCEDURE Sieve(n: CARDINAL): CARDINAL =
  VAR prime := NEW(REF ARRAY OF BOOLEAN, n + 1); count := 0; j: CARDINAL;
  BEGIN
    FOR i := 0 TO n DO prime[i] := i >= 2 END;
    FOR i := 2 TO n DO
      IF i * i > n THEN EXIT END;
      IF prime[i] THEN
        j := i * i;
        WHILE j <= n DO prime[j] := FALSE; INC(j, i) END
      END
    END;
    FOR i := n TO 0 BY -1 DO IF prime[i] THEN INC(count) END END;
    RETURN count
  END Sieve;

PROCEDURE Grids(rows, cols: CARDINAL): Grid =
  VAR g := NEW(Grid, rows, cols);
  BEGIN
    FOR r := 0 TO LAST(g^) DO
      FOR c := 0 TO LAST(g[r]) BY 2 DO g[r, c] := '#' END
    END;
    WITH row = g[0], first = row[0], n = NUMBER(row) DO
      first := '@';
      IF n > 1 THEN row[n - 1] := '$' END
    END;
    RETURN g
  END Grids;

PROCEDURE Sets(): TEXT =
  VAR s := Warm + Cold; both := Warm * Cold; rest := Colors{FIRST(Color) .. LAST(Color)} - s;
      odd := Warm / Colors{Color.Orange, Color.Green}; res := "";
  BEGIN
    IF both = Colors{} AND Color.Green IN rest AND Warm <= s AND s >= Cold AND NOT Warm > s THEN
      res := "disjoint"
    END;
    FOR c := FIRST(Color) TO LAST(Color) DO
      IF c IN odd THEN res := res & " " & Describe(c) END
    END;
    RETURN res & " of " & Int(NUMBER(Color))
  END Sets;

PROCEDURE Reals(): TEXT =
  VAR
    x: REAL := 2.0;
    y: LONGREAL := Precise;
    z: EXTENDED := Huge;
    n := ROUND(x * 10.0) + TRUNC(y) + FLOOR(Ratio) + CEILING(FLOAT(3, LONGREAL));
  BEGIN
    y := y * FLOAT(n, LONGREAL) / 3.0D0;
    z := z - FLOAT(y, EXTENDED);
    x := ABS(-x) + MAX(x, 1.0) - MIN(FLOAT(n), 0.5);
    RETURN Fmt.Real(x) & " " & Fmt.LongReal(y) & Fmt.Bool(z > 0.0X0)
  END Reals;

PROCEDURE Packing(): CARDINAL =
  VAR p := Packed{flag := TRUE, small := 100, color := Color.Blue}; a: ARRAY [0 .. 3] OF Packed;
  BEGIN
    a[0] := p;
    a := ARRAY [0 .. 3] OF Packed{p, ..};
    IF a[3].flag THEN INC(a[3].small) END;
    RETURN BITSIZE(Packed) + BYTESIZE(p) + ADRSIZE(a) + ORD(a[2].color)
  END Packing;

PROCEDURE Run() =
  VAR
    q := NEW(Queue.T).init(4);
    w := NEW(Worker, q := q);
    t := Thread.Fork(w);
    v := NEW(Visitor);
    seg := Diagonal;
    m := Multiply(Identity, Identity);
    bits := Word.Or(Mask, Word.Shift(1, 8));
  BEGIN
    FOR i := 1 TO 10 DO q.put(NEW(Job, id := i, data := "job " & Int(i))) END;
    q.put(NIL);
    EVAL Thread.Join(t);
    IF v.visit(seg[1]) THEN INC(v.seen) END;
    FOR i := 0 TO LAST(ops) DO total := ops[i](total, i) END;
    Wr.PutText(out, Banner);
    Wr.PutText(out, Int(w.done) & " jobs, trace " & Int(m[2, 2]) & Int(bits, base := 16) & Newline);
    TRY
      EVAL Scan("12 abc 7");
      EVAL Scan("12 ?")
    EXCEPT
      Parse (f) => Wr.PutText(out, "parse error at " & Int(f.code) & ": " & f.why & Newline)
    END;
    Wr.PutText(out, Attempt(-1) & Attempt(5) & Attempt(500) & Newline);
    Wr.PutText(out, Int(Sieve(100)) & Sets() & Reals() & Int(Packing()) & Newline);
    Wr.PutChar(out, Bell);
    Wr.PutString(out, SUBARRAY(Grids(3, 5)[1], 0, 2));
    Wr.Flush(out)
  END Run;

BEGIN
  Run()
END Main.
