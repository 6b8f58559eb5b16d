(* Connections over a network.  A connection is opaque; the errors it
   raises carry a record that says what went wrong and where. *)

INTERFACE Net;

IMPORT Thread, AtomList, Time;
FROM IPAddr IMPORT EndPoint, Port, Family;
IMPORT IPAddr AS IP;

TYPE
  T <: Public;
  Public = Thread.Mutex OBJECT
    peer: EndPoint;
  METHODS
    get(VAR buf: ARRAY OF CHAR; timeout: Time.T := -1.0D0): CARDINAL
      RAISES {Failure, Timeout, Thread.Alerted};
    put(READONLY buf: ARRAY OF CHAR) RAISES {Failure, Thread.Alerted};
    close() RAISES {};
  END;
  Listener <: ROOT;
  Connector = PROCEDURE (READONLY ep: EndPoint): T RAISES ANY;

  ErrorCode = {Refused, Reset, Unreachable, TimedOut, Closed, Other};
  ErrorInfo = RECORD
    code: ErrorCode;
    where: EndPoint;
    detail: AtomList.T := NIL;
  END;
  Retry = REF RECORD after: Time.T; attempts: CARDINAL END;

EXCEPTION
  Failure(ErrorInfo);
  Timeout;
  Refused(REF ErrorInfo);
  Again(Retry);
  Unknown(ARRAY [0 .. 1] OF INTEGER);
  Lookup(TEXT);

CONST
  DefaultPort: Port = 8080;
  Fatal = SET OF ErrorCode{ErrorCode.Refused, ErrorCode.Unreachable};

PROCEDURE Connect(READONLY ep: EndPoint; family := Family.Inet4): T
  RAISES {Failure, Refused, Thread.Alerted};
PROCEDURE Listen(port: Port := DefaultPort; backlog: CARDINAL := 5): Listener
  RAISES {Failure};
PROCEDURE Accept(l: Listener; timeout: Time.T := 0.0D0): T
  RAISES {Failure, Timeout, Again, Thread.Alerted};
PROCEDURE Resolve(name: TEXT; VAR (*OUT*) ep: EndPoint;
                  port := DefaultPort): BOOLEAN RAISES {Lookup};
PROCEDURE Local(): IP.T;
PROCEDURE IsFatal(READONLY info: ErrorInfo): BOOLEAN;
PROCEDURE SetConnector(c: Connector);
PROCEDURE Shutdown() RAISES ANY;

VAR connector: Connector := NIL;

END Net.
