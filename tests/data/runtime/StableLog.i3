INTERFACE StableLog;

(* The log of a stable object's update calls, as generated modules use it.
   A call record is the method's number, its arguments in formal order and an
   end mark. Records are written to the object's log writer and read back
   from a reader during recovery; every kind of value has an output and an
   input procedure. *)

IMPORT Rd, Wr, StableError;

(* The log does not hold what the reader expects: its end, a missing end
   mark, or a value outside the bounds asked for. *)
EXCEPTION Error;

(* Method numbers are ORDs of the generated module's enumeration of the
   logged methods. *)
PROCEDURE OutCall(log: Wr.T; m: INTEGER) RAISES {StableError.E};
PROCEDURE OutCallEndMark(log: Wr.T) RAISES {StableError.E};

(* The number of the next logged call, at most max. *)
PROCEDURE InCall(log: Rd.T; max: INTEGER): INTEGER RAISES {Error};
(* TRUE when the end mark of a call record comes next, and skips it. *)
PROCEDURE CheckCallEndMark(log: Rd.T): BOOLEAN;

PROCEDURE OutChar(log: Wr.T; c: CHAR) RAISES {StableError.E};
PROCEDURE OutBoolean(log: Wr.T; b: BOOLEAN) RAISES {StableError.E};
PROCEDURE OutInteger(log: Wr.T; i: INTEGER) RAISES {StableError.E};
PROCEDURE OutCardinal(log: Wr.T; c: CARDINAL) RAISES {StableError.E};
PROCEDURE OutReal(log: Wr.T; r: REAL) RAISES {StableError.E};
PROCEDURE OutLongreal(log: Wr.T; r: LONGREAL) RAISES {StableError.E};
PROCEDURE OutExtended(log: Wr.T; r: EXTENDED) RAISES {StableError.E};
PROCEDURE OutRef(log: Wr.T; r: REFANY) RAISES {StableError.E};

PROCEDURE InChar(log: Rd.T): CHAR RAISES {Error};
PROCEDURE InBoolean(log: Rd.T): BOOLEAN RAISES {Error};
(* Subranges and enumerations are read with their bounds. *)
PROCEDURE InInteger(log: Rd.T; min := FIRST(INTEGER); max := LAST(INTEGER)): INTEGER
  RAISES {Error};
PROCEDURE InCardinal(log: Rd.T): CARDINAL RAISES {Error};
PROCEDURE InReal(log: Rd.T): REAL RAISES {Error};
PROCEDURE InLongreal(log: Rd.T): LONGREAL RAISES {Error};
PROCEDURE InExtended(log: Rd.T): EXTENDED RAISES {Error};
PROCEDURE InRef(log: Rd.T): REFANY RAISES {Error};

END StableLog.
