INTERFACE UseWr;

IMPORT Wr, Thread;

TYPE Log = RECORD out: Wr.T; echo := FALSE END;

PROCEDURE PutLine(wr: Wr.T; t: TEXT) RAISES {Wr.Failure, Thread.Alerted};

END UseWr.
