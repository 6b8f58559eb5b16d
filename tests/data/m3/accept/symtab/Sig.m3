MODULE Sig;

REVEAL Sub = Base BRANDED OBJECT k := 1 OVERRIDES m := M; n := BaseN END;

PROCEDURE M(s: Sub; x: INTEGER): INTEGER = BEGIN RETURN x + s.k END M;
PROCEDURE BaseN(<*UNUSED*> b: Base) = BEGIN END BaseN;
PROCEDURE DefaultN(b: Base) = BEGIN EVAL b.m(1) END DefaultN;

PROCEDURE Two(a: INTEGER; b: INTEGER; c: TEXT): INTEGER RAISES {B, A} =
  BEGIN
    IF a = b THEN RAISE A END;
    IF c = NIL THEN RAISE B(a) END;
    RETURN a + b
  END Two;

PROCEDURE Any(x: INTEGER) RAISES ANY =
  BEGIN
    IF x = 0 THEN RAISE A END
  END Any;

PROCEDURE Quiet(<*UNUSED*> x: INTEGER) = BEGIN END Quiet;

PROCEDURE Grid(READONLY g: ARRAY OF ARRAY OF INTEGER): CARDINAL =
  VAR n := 0;
  BEGIN
    FOR i := 0 TO LAST(g) DO n := n + NUMBER(g[i]) END;
    RETURN n
  END Grid;

PROCEDURE Fill(VAR a: ARRAY OF INTEGER) =
  BEGIN
    FOR i := FIRST(a) TO LAST(a) DO a[i] := i END
  END Fill;

VAR
  cb: Cb := Quiet;
  s := NEW(Sub);
  b: Base := s;
  objs := ARRAY [0 .. 1] OF Base{NIL, s};
  fixed: ARRAY [0 .. 3] OF INTEGER;
  g := NEW(REF ARRAY OF ARRAY OF INTEGER, 2, 3);
  mat: ARRAY [0 .. 1] OF ARRAY [0 .. 2] OF INTEGER;

BEGIN
  cb(1);
  Fill(fixed);
  Fill(g[0]);
  EVAL Grid(g^) + Grid(mat);
  EVAL Base.m(s, 2) + Sub.m(s, 3) + objs[1].m(4);
  Base.n(b);
  s.n();
  WITH o = NARROW(objs[1], Sub) DO EVAL o.m(o.k) END;
  TRY EVAL Two(1, 2, "y") EXCEPT A, B => END;
  IF b # NIL AND s = b THEN Any(2) END
END Sig.
