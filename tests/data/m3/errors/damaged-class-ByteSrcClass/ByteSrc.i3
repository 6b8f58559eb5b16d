<* NOWARN *>
(* A source of bytes read through a small buffer. A source is a monitor:
   every operation locks it while it runs. The text <* LL = self *> in
   this comment only looks like a pragma. *)

INTERFACE ByteSrc;

IMPORT Thread, AtomList;

TYPE
  T <: Thread.Mutex;

  (* A source that can describe itself; the bound is an object type
     expression, not a name. *)
  Default <: T OBJECT
    name: TEXT := "";
  METHODS
    describe(): TEXT;
  END;

EXCEPTION
  Failure(AtomList.T);
  EndOfInput;

PROCEDURE GetByte(src: T): CHAR RAISES {EndOfInput, Failure, Thread.Alerted};

PROCEDURE GetBlock(src: T; VAR (*OUT*) buf: ARRAY OF CHAR): CARDINAL
  RAISES {Failure, Thread.Alerted};

PROCEDURE Seek(src: T; to: CARDINAL) RAISES ANY;

PROCEDURE Close(src: T) RAISES {};

<*INLINE*> PROCEDURE AtEnd(src: T): BOOLEAN;

PROCEDURE Index(src: T): CARDINAL;

END ByteSrc.
<* end of the public view *>
