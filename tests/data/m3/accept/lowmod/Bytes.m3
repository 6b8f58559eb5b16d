UNSAFE MODULE Bytes;

IMPORT Word;

PROCEDURE Copy(from, to: ADDRESS; n: CARDINAL) =
  VAR src: Ptr := from; dst: Ptr := to;
  BEGIN
    FOR i := 1 TO n DO
      dst^ := src^;
      src := src + ADRSIZE(Byte);
      dst := LOOPHOLE(LOOPHOLE(dst, INTEGER) + 1, Ptr)
    END
  END Copy;

PROCEDURE Sum(p: ADDRESS; n: CARDINAL): CARDINAL =
  VAR s: CARDINAL := 0; end := p + n;
  BEGIN
    WHILE p < end DO
      INC(s, LOOPHOLE(p, Ptr)^);
      p := p + 1
    END;
    RETURN s
  END Sum;

PROCEDURE Alloc(n: CARDINAL): Block =
  VAR b := NEW(Block, n);
  BEGIN
    EVAL memset(ADR(b[0]), 0, n);
    RETURN b
  END Alloc;

PROCEDURE Free(VAR b: Block) =
  BEGIN
    DISPOSE(b)
  END Free;

PROCEDURE Bits(x: REAL): INTEGER =
  BEGIN
    RETURN Word.And(LOOPHOLE(x, INTEGER), 16_7FFFFF)
  END Bits;

VAR
  list: Node := NIL;
  cell: INTEGER := 7;
  where := ADR(cell);

BEGIN
  FOR i := 1 TO 3 DO list := NEW(Node, value := i, next := list) END;
  WHILE list # NIL DO
    WITH next = list.next DO DISPOSE(list); list := next END
  END;
  EVAL Sum(where, BYTESIZE(cell))
END Bytes.
