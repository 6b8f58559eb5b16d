(* A table from Key.T to Value.T. Key must provide T, Brand, Equal and
   Hash; Value must provide T. *)
GENERIC INTERFACE Table(Key, Value);

IMPORT Word;

TYPE
  T <: Public;

  Public = OBJECT
  METHODS
    get(READONLY k: Key.T; VAR v: Value.T): BOOLEAN;
    put(READONLY k: Key.T; READONLY v: Value.T): BOOLEAN;
    delete(READONLY k: Key.T; VAR v: Value.T): BOOLEAN;
    size(): CARDINAL;
    hashOf(READONLY k: Key.T): Word.T;
    iterate(): Iterator;
  END;

  Default <: T OBJECT
  METHODS
    init(sizeHint: CARDINAL := 0): Default;
  END;

  Iterator = OBJECT
  METHODS
    next(VAR k: Key.T; VAR v: Value.T): BOOLEAN;
  END;

  EqualProc = PROCEDURE (a, b: Key.T): BOOLEAN;

  Entry = RECORD key: Key.T; value: Value.T END;

CONST Brand = "(Table " & Key.Brand & ")";

EXCEPTION Missing(Key.T);

PROCEDURE New(sizeHint: CARDINAL := 0; equal: EqualProc := Key.Equal;
              hash := Key.Hash): T;

END Table.
