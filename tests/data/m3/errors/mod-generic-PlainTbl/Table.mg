GENERIC MODULE Table(Key, Value);

IMPORT Word;

TYPE
  Entry = REF RECORD
    key: Key.T;
    value: Value.T;
    next: Entry := NIL;
  END;
  Buckets = REF ARRAY OF Entry;

REVEAL
  T = Public BRANDED Brand OBJECT
    buckets: Buckets := NIL;
    count: CARDINAL := 0;
  OVERRIDES
    init := Init;
    get := Get;
    put := Put;
    delete := Delete;
    size := Size;
    iterate := Iterate;
  END;

  Iterator = IteratorPublic BRANDED OBJECT
    table: T;
    bucket: INTEGER := -1;
    entry: Entry := NIL;
  OVERRIDES
    next := Next;
  END;

CONST MinBuckets = 8;

PROCEDURE Init(tbl: T; sizeHint: CARDINAL): T =
  VAR n := MinBuckets;
  BEGIN
    WHILE n < sizeHint DO n := n * 2 END;
    tbl.buckets := NEW(Buckets, n);
    tbl.count := 0;
    RETURN tbl
  END Init;

PROCEDURE Index(tbl: T; READONLY k: Key.T): CARDINAL =
  BEGIN
    RETURN Word.Mod(Key.Hash (* ERROR "'Hash' is not declared in interface 'Plain'" *)(k), NUMBER(tbl.buckets^))
  END Index;

PROCEDURE Find(tbl: T; READONLY k: Key.T): Entry =
  VAR e := tbl.buckets[Index(tbl, k)];
  BEGIN
    WHILE e # NIL AND NOT Key.Equal(e (* ERROR "formal 'a' can't take a value of type a record type 'Plain.T', not a REF type" *).key, k) DO e := e.next END;
    RETURN e
  END Find;

PROCEDURE Get(tbl: T; READONLY k: Key.T; VAR v: Value.T): BOOLEAN =
  VAR e := Find(tbl, k);
  BEGIN
    IF e = NIL THEN RETURN FALSE END;
    v := e.value;
    RETURN TRUE
  END Get;

PROCEDURE Put(tbl: T; READONLY k: Key.T; READONLY v: Value.T): BOOLEAN =
  VAR e := Find(tbl, k);
  BEGIN
    IF e # NIL THEN e.value := v; RETURN TRUE END;
    IF tbl.count >= 2 * NUMBER(tbl.buckets^) THEN Rehash(tbl) END;
    WITH i = Index(tbl, k), b = tbl.buckets DO
      b[i] := NEW(Entry, key := k, value := v, next := b[i])
    END;
    INC(tbl.count);
    RETURN FALSE
  END Put;

PROCEDURE Rehash(tbl: T) =
  VAR old := tbl.buckets; e, next: Entry;
  BEGIN
    tbl.buckets := NEW(Buckets, 2 * NUMBER(old^));
    FOR i := FIRST(old^) TO LAST(old^) DO
      e := old[i];
      WHILE e # NIL DO
        next := e.next;
        WITH j = Index(tbl, e.key) DO e.next := tbl.buckets[j]; tbl.buckets[j] := e END;
        e := next
      END
    END
  END Rehash;

PROCEDURE Delete(tbl: T; READONLY k: Key.T; VAR v: Value.T): BOOLEAN =
  VAR i := Index(tbl, k); e := tbl.buckets[i]; prev: Entry := NIL;
  BEGIN
    LOOP
      IF e = NIL THEN RETURN FALSE END;
      IF Key.Equal(e (* ERROR "formal 'a' can't take a value of type a record type 'Plain.T', not a REF type" *).key, k) THEN EXIT END;
      prev := e;
      e := e.next
    END;
    v := e.value;
    IF prev = NIL THEN tbl.buckets[i] := e.next ELSE prev.next := e.next END;
    DEC(tbl.count);
    RETURN TRUE
  END Delete;

PROCEDURE Size(tbl: T): CARDINAL =
  BEGIN
    RETURN tbl.count
  END Size;

PROCEDURE Iterate(tbl: T): Iterator =
  BEGIN
    RETURN NEW(Iterator, table := tbl)
  END Iterate;

PROCEDURE Next(it: Iterator; VAR k: Key.T; VAR v: Value.T): BOOLEAN =
  BEGIN
    WHILE it.entry = NIL DO
      INC(it.bucket);
      IF it.bucket > LAST(it.table.buckets^) THEN RETURN FALSE END;
      it.entry := it.table.buckets[it.bucket]
    END;
    k := it.entry.key;
    v := it.entry.value;
    it.entry := it.entry.next;
    RETURN TRUE
  END Next;

BEGIN
END Table.
