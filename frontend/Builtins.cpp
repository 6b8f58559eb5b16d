/*
 * Holds the Modula-3 source of a small set of library interfaces as string literals inside the
 * program and hands one out by name. A caller passes an interface name to Source, which scans the
 * constant table and returns a view of the matching text, or an empty view. Nothing is parsed or
 * checked here: the result is plain Modula-3 source, still to be compiled like any other. The
 * interfaces import one another by name, so using one text can lead to further lookups. The table
 * is read-only and there is no other state, so calls may come in any order.
 */
#include "frontend/Builtins.h"

namespace M3::Builtins {
namespace {

// One table row. Both members are views that own nothing, so they must be initialised from storage
// that outlives the table, as string literals do.
struct Builtin {
  // Lookup key, compared exactly and with case. It is kept apart from the text and nothing here
  // compares the two, so it has to be spelled like the name after INTERFACE and END in the same
  // row.
  std::string_view name;
  // Complete interface source, from INTERFACE to the newline after the closing END. Its length is
  // taken up to the first NUL, so the text cannot contain one.
  std::string_view text;
};

// Every interface named in an IMPORT below has its own row, and a new row should keep that true.
// For example, FileRd imports Rd and OSError, Rd imports AtomList and Thread, and AtomList imports
// Atom, all of which are present. Inside the raw literals, quotes, backslashes and line breaks are
// taken as written, and a closing parenthesis directly followed by a double quote ends the
// literal. Only Modula-3 comments belong there, since a C++ comment would become part of the
// returned source. Being constexpr, the table is ready before any dynamic initialisation runs.
constexpr Builtin kBuiltins[] = {
    {"Text", R"(INTERFACE Text;

TYPE T = TEXT;

PROCEDURE Length(t: T): CARDINAL;
PROCEDURE Empty(t: T): BOOLEAN;
PROCEDURE Equal(t, u: T): BOOLEAN;
PROCEDURE Compare(t1, t2: T): [-1 .. 1];
PROCEDURE Cat(t, u: T): T;
PROCEDURE Sub(t: T; start: CARDINAL; length: CARDINAL := LAST(CARDINAL)): T;
PROCEDURE Hash(t: T): INTEGER;
PROCEDURE GetChar(t: T; i: CARDINAL): CHAR;
PROCEDURE SetChars(VAR a: ARRAY OF CHAR; t: T; start: CARDINAL := 0);
PROCEDURE FromChar(c: CHAR): T;
PROCEDURE FromChars(READONLY a: ARRAY OF CHAR): T;
PROCEDURE FindChar(t: T; c: CHAR; start := 0): INTEGER;
PROCEDURE FindCharR(t: T; c: CHAR; start := LAST(INTEGER)): INTEGER;

END Text.
)"},
    {"Word", R"(INTERFACE Word;

TYPE T = INTEGER;

CONST Size = BITSIZE(T);

PROCEDURE Plus(x, y: T): T;
PROCEDURE Times(x, y: T): T;
PROCEDURE Minus(x, y: T): T;
PROCEDURE Divide(x, y: T): T;
PROCEDURE Mod(x, y: T): T;
PROCEDURE LT(x, y: T): BOOLEAN;
PROCEDURE LE(x, y: T): BOOLEAN;
PROCEDURE GT(x, y: T): BOOLEAN;
PROCEDURE GE(x, y: T): BOOLEAN;
PROCEDURE And(x, y: T): T;
PROCEDURE Or(x, y: T): T;
PROCEDURE Xor(x, y: T): T;
PROCEDURE Not(x: T): T;
PROCEDURE Shift(x: T; n: INTEGER): T;
PROCEDURE LeftShift(x: T; n: [0 .. Size - 1]): T;
PROCEDURE RightShift(x: T; n: [0 .. Size - 1]): T;
PROCEDURE Rotate(x: T; n: INTEGER): T;
PROCEDURE LeftRotate(x: T; n: [0 .. Size - 1]): T;
PROCEDURE RightRotate(x: T; n: [0 .. Size - 1]): T;
PROCEDURE Extract(x: T; i, n: CARDINAL): T;
PROCEDURE Insert(x, y: T; i, n: CARDINAL): T;

END Word.
)"},
    {"Thread", R"(INTERFACE Thread;

TYPE
  T <: REFANY;
  Mutex = MUTEX;
  Condition <: ROOT;
  Closure = OBJECT METHODS apply(): REFANY END;

EXCEPTION Alerted;

PROCEDURE Fork(cl: Closure): T;
PROCEDURE Join(t: T): REFANY;
PROCEDURE Self(): T;
PROCEDURE Acquire(m: Mutex);
PROCEDURE Release(m: Mutex);
PROCEDURE Wait(m: Mutex; c: Condition);
PROCEDURE Signal(c: Condition);
PROCEDURE Broadcast(c: Condition);
PROCEDURE Alert(t: T);
PROCEDURE TestAlert(): BOOLEAN;
PROCEDURE AlertWait(m: Mutex; c: Condition) RAISES {Alerted};
PROCEDURE AlertJoin(t: T): REFANY RAISES {Alerted};
PROCEDURE Pause(n: LONGREAL);
PROCEDURE AlertPause(n: LONGREAL) RAISES {Alerted};

END Thread.
)"},
    {"Atom", R"(INTERFACE Atom;

TYPE T <: REFANY;

PROCEDURE FromText(t: TEXT): T;
PROCEDURE ToText(a: T): TEXT;
PROCEDURE Equal(a1, a2: T): BOOLEAN;
PROCEDURE Hash(a: T): INTEGER;
PROCEDURE Compare(a1, a2: T): [-1 .. 1];

END Atom.
)"},
    {"AtomList", R"(INTERFACE AtomList;

IMPORT Atom;

TYPE T = REF RECORD head: Atom.T; tail: T END;

PROCEDURE Cons(head: Atom.T; tail: T): T;
PROCEDURE List1(a1: Atom.T): T;
PROCEDURE List2(a1, a2: Atom.T): T;
PROCEDURE Length(l: T): CARDINAL;
PROCEDURE Nth(l: T; n: CARDINAL): Atom.T;
PROCEDURE Append(l1, l2: T): T;
PROCEDURE Reverse(l: T): T;
PROCEDURE Member(l: T; a: Atom.T): BOOLEAN;

END AtomList.
)"},
    {"Rd", R"(INTERFACE Rd;

IMPORT AtomList, Thread;

TYPE T <: Thread.Mutex;

EXCEPTION
  EndOfFile;
  Failure(AtomList.T);

PROCEDURE GetChar(rd: T): CHAR RAISES {EndOfFile, Failure, Thread.Alerted};
PROCEDURE GetSub(rd: T; VAR str: ARRAY OF CHAR): CARDINAL RAISES {Failure, Thread.Alerted};
PROCEDURE GetLine(rd: T): TEXT RAISES {EndOfFile, Failure, Thread.Alerted};
PROCEDURE GetText(rd: T; len: CARDINAL): TEXT RAISES {Failure, Thread.Alerted};
PROCEDURE UnGetChar(rd: T);
PROCEDURE CharsReady(rd: T): CARDINAL RAISES {Failure};
PROCEDURE EOF(rd: T): BOOLEAN RAISES {Failure, Thread.Alerted};
PROCEDURE Seek(rd: T; n: CARDINAL) RAISES {Failure, Thread.Alerted};
PROCEDURE Index(rd: T): CARDINAL;
PROCEDURE Length(rd: T): INTEGER RAISES {Failure, Thread.Alerted};
PROCEDURE Close(rd: T) RAISES {Failure, Thread.Alerted};

END Rd.
)"},
    {"Wr", R"(INTERFACE Wr;

IMPORT AtomList, Thread;

TYPE T <: Thread.Mutex;

EXCEPTION Failure(AtomList.T);

PROCEDURE PutChar(wr: T; ch: CHAR) RAISES {Failure, Thread.Alerted};
PROCEDURE PutText(wr: T; t: TEXT) RAISES {Failure, Thread.Alerted};
PROCEDURE PutString(wr: T; READONLY a: ARRAY OF CHAR) RAISES {Failure, Thread.Alerted};
PROCEDURE Seek(wr: T; n: CARDINAL) RAISES {Failure, Thread.Alerted};
PROCEDURE Flush(wr: T) RAISES {Failure, Thread.Alerted};
PROCEDURE Index(wr: T): CARDINAL;
PROCEDURE Length(wr: T): CARDINAL RAISES {Failure, Thread.Alerted};
PROCEDURE Close(wr: T) RAISES {Failure, Thread.Alerted};

END Wr.
)"},
    {"OSError", R"(INTERFACE OSError;

IMPORT AtomList;

EXCEPTION E(AtomList.T);

END OSError.
)"},
    {"Main", R"(INTERFACE Main;

(* A program's main module exports Main. *)

END Main.
)"},
    {"Time", R"(INTERFACE Time;

TYPE T = LONGREAL;

PROCEDURE Now(): T;

END Time.
)"},
    {"TextWr", R"(INTERFACE TextWr;

IMPORT Wr;

TYPE T <: Wr.T;
PROCEDURE New(): T;
(* The text written since the last ToText (or since New); the writer is then empty. *)
PROCEDURE ToText(wr: T): TEXT;

END TextWr.
)"},
    {"TextRd", R"(INTERFACE TextRd;

IMPORT Rd;

TYPE T <: Rd.T;
PROCEDURE New(t: TEXT): T;

END TextRd.
)"},
    {"FileWr", R"(INTERFACE FileWr;

IMPORT Wr, OSError;

TYPE T <: Wr.T;
PROCEDURE Open(p: TEXT): T RAISES {OSError.E};        (* creates or truncates *)
PROCEDURE OpenAppend(p: TEXT): T RAISES {OSError.E};  (* creates or appends *)

END FileWr.
)"},
    {"FileRd", R"(INTERFACE FileRd;

IMPORT Rd, OSError;

TYPE T <: Rd.T;
PROCEDURE Open(p: TEXT): T RAISES {OSError.E};

END FileRd.
)"},
    {"FS", R"(INTERFACE FS;

IMPORT OSError;

PROCEDURE Exists(p: TEXT): BOOLEAN;
PROCEDURE DeleteFile(p: TEXT) RAISES {OSError.E};
PROCEDURE Rename(from, to: TEXT) RAISES {OSError.E};   (* atomic replace *)
PROCEDURE CreateDirectory(p: TEXT) RAISES {OSError.E};

END FS.
)"},
    {"Stdio", R"(INTERFACE Stdio;

IMPORT Rd, Wr;

VAR stdin: Rd.T; stdout, stderr: Wr.T;

END Stdio.
)"},
    {"Fmt", R"(INTERFACE Fmt;

TYPE Base = [2 .. 16];
PROCEDURE Bool(b: BOOLEAN): TEXT;
PROCEDURE Char(c: CHAR): TEXT;
PROCEDURE Int(n: INTEGER; base: Base := 10): TEXT;
PROCEDURE Unsigned(n: INTEGER; base: Base := 16): TEXT;
PROCEDURE Real(x: REAL): TEXT;
PROCEDURE LongReal(x: LONGREAL): TEXT;
PROCEDURE Pad(text: TEXT; length: CARDINAL; padChar: CHAR := ' '; leftAlign := FALSE): TEXT;
PROCEDURE F(fmt: TEXT; t1, t2, t3, t4, t5: TEXT := NIL): TEXT;  (* each %s takes the next *)

END Fmt.
)"},
    {"Pickle", R"(INTERFACE Pickle;

IMPORT Rd, Wr, Thread;

EXCEPTION Error(TEXT);
(* Writes the whole traced graph under r (NIL included), keeping sharing and cycles. *)
PROCEDURE Write(wr: Wr.T; r: REFANY) RAISES {Error, Wr.Failure, Thread.Alerted};
(* Reads one graph back; Error on bytes that are not a pickle or name an unknown type. *)
PROCEDURE Read(rd: Rd.T): REFANY RAISES {Error, Rd.EndOfFile, Rd.Failure, Thread.Alerted};

END Pickle.
)"},
    {"Process", R"(INTERFACE Process;

PROCEDURE Exit(n: INTEGER := 0);

END Process.
)"},
};

}  // namespace

// The returned view points into a string literal, so it stays valid for the whole run and the
// caller frees nothing. The argument is only read during the call and may be a temporary.
std::string_view Source(std::string_view name) {
  // A linear scan is enough for so short a table. Row order matters only if a name appears twice,
  // when the first row wins. Whole names are compared, so "Text" does not match the "TextWr" row
  // and "text" matches nothing.
  for (const Builtin& b : kBuiltins)
    if (b.name == name) return b.text;
  // Reached for unknown names and for an empty name, as no row has an empty key. No row has an
  // empty text either, so testing the result with empty() is enough to tell a miss: even Main,
  // which declares nothing, returns its INTERFACE and END lines.
  return {};
}

}  // namespace M3::Builtins
