UNSAFE INTERFACE Buf;

(* A record argument holding an untraced reference: the pointer would mean
   nothing when the log is replayed in a later run. An untraced result is
   not logged and is fine. No file is written. *)

<* STABLE UPDATE METHODS fill, reset *>

TYPE
  Chunk = RECORD
    len: CARDINAL;
    data: UNTRACED REF ARRAY OF CHAR;
  END;

  T = OBJECT
  METHODS
    reset(hint: INTEGER): ADDRESS;
    fill(READONLY c: Chunk);
  END;

END Buf.
