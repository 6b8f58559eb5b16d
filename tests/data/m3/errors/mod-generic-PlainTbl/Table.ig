GENERIC INTERFACE Table(Key, Value);

(* Hash tables from Key.T to Value.T, with an iterator. *)

CONST Brand = "(Table " & Key.Brand & " " & Value.Brand & ")";

TYPE
  T <: Public;
  Public = OBJECT
  METHODS
    init(sizeHint: CARDINAL := 0): T;
    get(READONLY k: Key.T; VAR v: Value.T): BOOLEAN;
    put(READONLY k: Key.T; READONLY v: Value.T): BOOLEAN;
    delete(READONLY k: Key.T; VAR v: Value.T): BOOLEAN;
    size(): CARDINAL;
    iterate(): Iterator;
  END;
  Iterator <: IteratorPublic;
  IteratorPublic = OBJECT
  METHODS
    next(VAR k: Key.T; VAR v: Value.T): BOOLEAN;
  END;

END Table.
