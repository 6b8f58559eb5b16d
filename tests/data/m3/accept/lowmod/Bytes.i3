UNSAFE INTERFACE Bytes;

(* Raw memory helpers; only unsafe modules may use them. *)

TYPE
  Byte = BITS 8 FOR [0 .. 255];
  Ptr = UNTRACED REF Byte;
  Block = UNTRACED REF ARRAY OF Byte;
  Node = UNTRACED REF RECORD value: INTEGER; next: Node END;

PROCEDURE Copy(from, to: ADDRESS; n: CARDINAL);
PROCEDURE Sum(p: ADDRESS; n: CARDINAL): CARDINAL;
PROCEDURE Alloc(n: CARDINAL): Block;
PROCEDURE Free(VAR b: Block);
PROCEDURE Bits(x: REAL): INTEGER;

<* EXTERNAL memset *>
PROCEDURE memset(p: ADDRESS; c: INTEGER; n: CARDINAL): ADDRESS;

END Bytes.
