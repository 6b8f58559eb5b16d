UNSAFE INTERFACE RawMem;

IMPORT Word;

TYPE
  Ptr = UNTRACED REF CHAR;
  Block = UNTRACED REF ARRAY OF Word.T;
  Cell = UNTRACED BRANDED "RawMem.Cell" REF RECORD
    next: Cell;
    size: CARDINAL;
    data: ADDRESS;
  END;
  Handle = UNTRACED ROOT;
  Pool = UNTRACED ROOT OBJECT
    free: Cell := NIL;
  METHODS
    alloc(n: CARDINAL): ADDRESS;
    release(p: ADDRESS);
  END;
  Callback = PROCEDURE (p: ADDRESS; n: INTEGER): INTEGER;
  Table = ARRAY [0 .. 15] OF Callback;
  Hidden <: ADDRESS;
  Traced <: REFANY;

CONST
  Null: ADDRESS = NIL;
  CellBytes = ADRSIZE(ADDRESS) + BYTESIZE(CARDINAL) + ADRSIZE(ADDRESS);

<*EXTERNAL "malloc"*> PROCEDURE Malloc(n: Word.T): ADDRESS;
<*EXTERNAL*> PROCEDURE free(p: ADDRESS);
PROCEDURE Copy(src, dst: ADDRESS; n: CARDINAL);
PROCEDURE Compare(a, b: Ptr; n: CARDINAL): [-1 .. 1];

VAR
  heap: Pool;
  hooks: Table;

END RawMem.
