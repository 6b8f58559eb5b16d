(* The class view of a byte source with slips of the pen. *)
INTERFACE ByteSrcClass;

IMPORT ByteSrc, Thread;
FROM ByteSrc IMPORT Failure, EndOfInput, Missing; (* ERROR "'Missing' is not declared in interface 'ByteSrc'" *)

REVEAL ByteSrc.T <: Private;

TYPE
  Private = Thread.Mutex BRANDED OBJECT
    <* LL = self *>
    buff: REF ARRAY OF CHAR;
    st: CARDINL; (* ERROR "undeclared identifier 'CARDINL'" *)
    lo, cur, hi: CARDINAL := 0;
    closed := FALSE;
    seekable, intermittent: BOOLEAN;
  METHODS
    seek(n: CARDINAL; dontBlock: BOOLEAN): SeekRes (* ERROR "undeclared identifier 'SeekRes'" *)
      RAISES {Failure, Thread.Alerted};
    length(): INTEGER RAISES {Failure, Thread.Alerted} := DefaultLenght; (* ERROR "undeclared identifier 'DefaultLenght'" *)
    close() RAISES {Failure, Thread.Alerted} := DefaultClose;
  END;

  SeekResult = {Ready, WouldBlock, Eof};

PROCEDURE DefaultLength(self: Private): INTEGER RAISES {Failur, Thread.Alerted}; (* ERROR "undeclared identifier 'Failur'" *)
PROCEDURE DefaultClose(self: Private) RAISES {Failure, Thread.Alerted};

PROCEDURE Lock(src: ByteSrc.T) RAISES; (* ERROR "found ';'" *)
PROCEDURE Unlock(src: ByteSrc.S); (* ERROR "'S' is not declared in interface 'ByteSrc'" *)

<*OBSOLETE PROCEDURE Refill(src: ByteSrc.T) RAISES {EndOfInput, Failure}; (* ERROR "unterminated pragma" *)

END ByteSrcClass.
