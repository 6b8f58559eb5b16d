(* The view of a byte source that subclasses see: the buffer and the
   methods that refill it. *)
INTERFACE ByteSrcClass;

IMPORT ByteSrc, Thread;
FROM ByteSrc IMPORT Failure, EndOfInput;

REVEAL ByteSrc.T <: Private;

TYPE
  Private = Thread.Mutex BRANDED OBJECT
    <* LL = self *>
    buff: REF ARRAY OF CHAR;
    st: CARDINAL;             (* position of buff[0] in the source *)
    lo, cur, hi: CARDINAL := 0;
    closed := FALSE;
    seekable, intermittent: BOOLEAN;
  METHODS
    <* LL = self *>
    seek(n: CARDINAL; dontBlock: BOOLEAN): SeekResult
      RAISES {Failure, Thread.Alerted};
    length(): INTEGER RAISES {Failure, Thread.Alerted} := DefaultLength;
    <* LL = self *>
    close() RAISES {Failure, Thread.Alerted} := DefaultClose;
  END;

  SeekResult = {Ready, WouldBlock, Eof};

PROCEDURE DefaultLength(self: Private): INTEGER RAISES {Failure, Thread.Alerted};
PROCEDURE DefaultClose(self: Private) RAISES {Failure, Thread.Alerted};

PROCEDURE Lock(src: ByteSrc.T);
PROCEDURE Unlock(src: ByteSrc.T);

<*OBSOLETE*> PROCEDURE Refill(src: ByteSrc.T) RAISES {EndOfInput, Failure};

END ByteSrcClass.
