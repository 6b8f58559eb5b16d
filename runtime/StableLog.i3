INTERFACE StableLog;

(* The log of a stable object's update calls, as generated modules use it.
   A call record is the method's number, its arguments in formal order and an
   end mark. Records are written to the object's log writer and read back
   from a reader during recovery; every kind of value has an output and an
   input procedure.

   The log is text, with raw bytes where a value is made of bytes. A record
   is "@" number ";", its values, and the end mark, a line feed. Each value
   starts with a letter that names its kind, so a value read as another kind
   is an error at once:

     i-12;  an INTEGER            t, f  a BOOLEAN
     n12;   a CARDINAL            cX    a CHAR: the byte X itself
     r.. l.. x..  a REAL, LONGREAL, EXTENDED (below)
     pN:B   a reference: the N bytes B of its pickle

   Numbers are decimal without leading zeros ("-0" is not one). A real is
   written exactly: a sign and "0" or "inf", or a sign, an odd mantissa in
   hexadecimal, "p" and the power of two it is multiplied by, then ";"; NaN
   is "nan;". l+3p-1; is 1.5. Every token of variable length ends with its
   own terminator and lengths are checked, so a log cut at any byte never
   reads as a shorter value: the reader raises Error. *)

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
(* A real that a REAL does not hold exactly is an error. *)
PROCEDURE InReal(log: Rd.T): REAL RAISES {Error};
PROCEDURE InLongreal(log: Rd.T): LONGREAL RAISES {Error};
PROCEDURE InExtended(log: Rd.T): EXTENDED RAISES {Error};
(* The reference of a pickle that fills its bytes exactly. *)
PROCEDURE InRef(log: Rd.T): REFANY RAISES {Error};

END StableLog.
