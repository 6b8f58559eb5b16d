INTERFACE UseRd;

IMPORT Rd, Thread;

TYPE
  Counting = Rd.T OBJECT
    lines: CARDINAL := 0;
  END;

PROCEDURE GetLine(rd: Rd.T): TEXT RAISES {Rd.EndOfFile, Rd.Failure, Thread.Alerted};
PROCEDURE Open(name: TEXT): Rd.T RAISES {Rd.Failure};

END UseRd.
