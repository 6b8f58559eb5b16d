// The library's natives in small programs: each writes its results through
// a test-only `Out.T(text)` and the output is compared; Pickle of shared and
// cyclic graphs, and of damaged pickles, which must raise Pickle.Error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "interp/Interp.h"
#include "interp/Library.h"
#include "tests/support/TempDir.h"

namespace {

using M3::Interp::Outcome;
using M3::Interp::Value;

// What one interpreted program left behind. The outcome has a meaning only when loaded is true;
// the output is collected call by call, so it also holds what a failing program wrote before it
// stopped.
struct Ran {
  bool loaded = false;
  Outcome outcome;
  std::string output;
  std::string diagnostics;
};

// Builds a module Main from the declarations and the statements of a case, loads it with the
// library's natives and runs it. The sources live in a directory of their own that goes away on
// return, so a program that needs files of its own must be given dir.
Ran RunMain(const std::string& decls, const std::string& body, const std::string& dir = "") {
  TestSupport::TempDir tmp;
  std::string prelude = "MODULE Main;\nIMPORT Out, Text, Word, Fmt, Atom, AtomList, Thread, Wr, Rd, TextWr, TextRd,\n"
                        "  FileWr, FileRd, FS, OSError, Pickle;\n";
  // The path is pasted into a Modula-3 text literal as it is, so it must not contain a quote or a
  // backslash. Without dir the name Dir stays undeclared, and a program that uses it does not
  // load.
  if (!dir.empty()) prelude += "CONST Dir = \"" + dir + "\";\n";
  // Out has an interface but no module; its one procedure is supplied by the native registered
  // below under the same two names.
  tmp.Write("Out.i3", "INTERFACE Out;\nPROCEDURE T(t: TEXT);\nEND Out.\n");
  tmp.Write("Main.m3", prelude + decls + "\nBEGIN\n" + body + "\nEND Main.\n");
  Ran r;
  M3::Interp::Natives natives;
  M3::Interp::Library::Install(natives);
  // The closure keeps a reference to r, so r must live as long as the program can run; it is
  // declared before p for that reason. The blank after each text means that expected outputs end
  // in a blank: Out.T("a") and Out.T("b") give "a b ". It also lets the pickle test split the
  // output into words.
  natives.Procedure("Out", "T", [&r](M3::Interp::NativeCall& c) {
    r.output += std::string(c.Arg(0).AsText()) + " ";
    return Value();
  });
  std::ostringstream errors;
  M3::Interp::Options o;
  // Only Main.m3 is named. Out.i3 is found through the include directory, as any import would be.
  o.files = {(tmp.path() / "Main.m3").string()};
  o.includeDirs = {tmp.path().string()};
  // The options hold plain pointers to natives and errors. Both are declared before p, so they are
  // destroyed after it.
  o.natives = &natives;
  o.errors = &errors;
  M3::Interp::Program p(o);
  r.loaded = p.Load();
  r.diagnostics = errors.str();
  // A program that did not load is not run; its outcome keeps the default value and the
  // diagnostics tell why.
  if (r.loaded) r.outcome = p.Run();
  return r;
}

// One program of the table. The declarations go before BEGIN and the body between BEGIN and END,
// so a body needs no semicolon after its last statement.
struct Case {
  const char* name;
  const char* decls;
  const char* body;
  // A passing run must match this exactly, the last blank included. It is null for the damaged
  // pickles, whose output depends on the pickle's length and is taken apart by their own test;
  // that case must therefore stay out of kCases.
  const char* output;  // the output; for a failing run, a part of its message
  bool fails = false;
};

// clang-format off
const Case kCases[] = {
    {"Text", "VAR a: ARRAY [0 .. 3] OF CHAR;",
     "Out.T(Fmt.Int(Text.Length(\"hello\"))); Out.T(Text.Sub(\"hello\", 1, 3)); Out.T(\"[\" & Text.Sub(\"hi\", 5) & \"]\");\n"
     "Out.T(Text.FromChar(Text.GetChar(\"abc\", 2))); Out.T(Fmt.Int(Text.FindChar(\"abcabc\", 'c', 3)));\n"
     "Out.T(Fmt.Int(Text.FindCharR(\"abcabc\", 'a', 2))); Out.T(Fmt.Int(Text.FindChar(\"abc\", 'z')));\n"
     "Out.T(Fmt.Int(Text.Compare(\"a\", \"b\"))); Out.T(Fmt.Bool(Text.Equal(\"x\" & \"y\", \"xy\")));\n"
     "Out.T(Fmt.Bool(Text.Empty(\"\"))); a := ARRAY OF CHAR{'.', '.', '.', '.'}; Text.SetChars(a, \"wxyz\", 1);\n"
     "Out.T(Text.FromChars(a)); Out.T(Fmt.Bool(Text.Hash(\"q\") = Text.Hash(\"q\")));",
     "5 ell [] c 5 0 -1 -1 TRUE TRUE xyz. TRUE "},
    {"TextGetCharOutOfRange", "", "EVAL Text.GetChar(\"abc\", 3)", "index 3 out of a text of length 3", true},
    {"Word", "",
     "Out.T(Fmt.Int(Word.Plus(LAST(INTEGER), 1) - FIRST(INTEGER))); Out.T(Fmt.Bool(Word.LT(-1, 0)));\n"
     "Out.T(Fmt.Unsigned(Word.Divide(-1, 16))); Out.T(Fmt.Int(Word.Mod(-1, 10)));\n"
     "Out.T(Fmt.Unsigned(Word.Shift(-1, 4 - Word.Size))); Out.T(Fmt.Int(Word.Shift(1, Word.Size)));\n"
     "Out.T(Fmt.Int(Word.Rotate(Word.Or(FIRST(INTEGER), 1), 4))); Out.T(Fmt.Int(Word.Extract(16_F0, 4, 4)));\n"
     "Out.T(Fmt.Unsigned(Word.Insert(0, 16_FF, 8, 4))); Out.T(Fmt.Int(Word.Not(0)));\n"
     "Out.T(Fmt.Int(Word.Times(LAST(INTEGER), 2))); Out.T(Fmt.Int(Word.LeftShift(1, Word.Size - 1) - FIRST(INTEGER)));",
     "0 FALSE fffffff 5 f 0 24 15 f00 -1 -2 0 "},
    {"WordExtractOutsideAWord", "", "EVAL Word.Extract(1, Word.Size - 2, 3)", "outside a word", true},
    {"WordDivideByZero", "", "EVAL Word.Divide(1, 0)", "Word.Divide by zero", true},
    {"Fmt", "",
     "Out.T(Fmt.Int(-255, 16)); Out.T(Fmt.Int(FIRST(INTEGER))); Out.T(Fmt.Int(5, 2)); Out.T(Fmt.Unsigned(-1, 16));\n"
     "Out.T(Fmt.Pad(\"ab\", 4) & \"|\"); Out.T(Fmt.Pad(\"ab\", 4, '*', TRUE)); Out.T(Fmt.Pad(\"abcdef\", 2));\n"
     "Out.T(Fmt.F(\"%s+%s=%s\", \"1\", \"2\", \"3\")); Out.T(Fmt.Bool(FALSE) & Fmt.Char('c'));\n"
     "Out.T(Fmt.Real(1.5)); Out.T(Fmt.LongReal(0.1D0));",
     "-ff -2147483648 101 ffffffff   ab| ab** abcdef 1+2=3 FALSEc 1.5 0.1 "},
    {"FmtFWithTooFewTexts", "", "EVAL Fmt.F(\"%s %s\", \"a\")", "more %s than texts", true},
    {"AtomsAndLists", "VAR l: AtomList.T;",
     "Out.T(Fmt.Bool(Atom.FromText(\"a\") = Atom.FromText(\"a\"))); Out.T(Atom.ToText(Atom.FromText(\"b\")));\n"
     "Out.T(Fmt.Int(Atom.Compare(Atom.FromText(\"a\"), Atom.FromText(\"b\"))));\n"
     "l := AtomList.Append(AtomList.List2(Atom.FromText(\"x\"), Atom.FromText(\"y\")), AtomList.List1(Atom.FromText(\"z\")));\n"
     "Out.T(Fmt.Int(AtomList.Length(l))); Out.T(Atom.ToText(AtomList.Nth(AtomList.Reverse(l), 0)));\n"
     "Out.T(Fmt.Bool(AtomList.Member(l, Atom.FromText(\"y\")))); Out.T(Fmt.Bool(AtomList.Member(l, Atom.FromText(\"w\"))));",
     "TRUE b -1 3 z TRUE FALSE "},
    {"TextWritersAndReaders", "VAR w := TextWr.New(); r: Rd.T;",
     "Wr.PutText(w, \"one\\ntwo\"); Wr.PutChar(w, '!'); Out.T(Fmt.Int(Wr.Index(w)));\n"
     "r := TextRd.New(TextWr.ToText(w)); Out.T(Fmt.Int(Wr.Length(w)));\n"
     "Out.T(Rd.GetLine(r)); Out.T(Fmt.Char(Rd.GetChar(r))); Rd.UnGetChar(r); Out.T(Rd.GetText(r, 10));\n"
     "Out.T(Fmt.Bool(Rd.EOF(r))); Rd.Seek(r, 1); Out.T(Fmt.Int(Rd.Index(r)) & Rd.GetText(r, 2));\n"
     "TRY Rd.Seek(r, 100); EVAL Rd.GetChar(r) EXCEPT Rd.EndOfFile => Out.T(\"eof\") END;\n"
     "TRY EVAL Rd.GetLine(r) EXCEPT Rd.EndOfFile => Out.T(\"eof\") END;",
     "8 0 one t two! TRUE 1ne eof eof "},
    {"ClosedWriter", "VAR w := TextWr.New();", "Wr.Close(w); Wr.PutText(w, \"x\")", "the writer is closed", true},
    {"NilReader", "VAR r: Rd.T;", "EVAL Rd.GetChar(r)", "NIL reader", true},
    {"FilesAndFS", "VAR w: Wr.T; r: Rd.T;",
     "w := FileWr.Open(Dir & \"/a\"); Wr.PutText(w, \"line 1\\n\"); Wr.Close(w);\n"
     "w := FileWr.OpenAppend(Dir & \"/a\"); Wr.PutText(w, \"line 2\\n\"); Out.T(Fmt.Int(Wr.Index(w))); Wr.Close(w);\n"
     "FS.Rename(Dir & \"/a\", Dir & \"/b\"); Out.T(Fmt.Bool(FS.Exists(Dir & \"/a\")) & Fmt.Bool(FS.Exists(Dir & \"/b\")));\n"
     "r := FileRd.Open(Dir & \"/b\"); Out.T(Rd.GetLine(r)); Out.T(Rd.GetLine(r)); Rd.Close(r);\n"
     "FS.CreateDirectory(Dir & \"/d\"); Out.T(Fmt.Bool(FS.Exists(Dir & \"/d\")));\n"
     "FS.DeleteFile(Dir & \"/b\"); Out.T(Fmt.Bool(FS.Exists(Dir & \"/b\")));\n"
     "TRY EVAL FileRd.Open(Dir & \"/b\") EXCEPT OSError.E(l) => Out.T(\"missing:\" & Fmt.Int(AtomList.Length(l))) END;\n"
     "TRY FS.DeleteFile(Dir & \"/b\") EXCEPT OSError.E => Out.T(\"not deleted\") END;",
     "14 FALSETRUE line 1 line 2 TRUE FALSE missing:1 not deleted "},
    {"ThreadForkRunsAtOnce",
     "TYPE C = Thread.Closure OBJECT n: INTEGER OVERRIDES apply := Apply END;\n"
     "VAR count := 0; m := NEW(MUTEX);\n"
     "PROCEDURE Apply(self: C): REFANY = BEGIN INC(count, self.n); RETURN Fmt.Int(count) END Apply;",
     "WITH t = Thread.Fork(NEW(C, n := 2)) DO Out.T(Fmt.Int(count)); Out.T(NARROW(Thread.Join(t), TEXT)) END;\n"
     "LOCK m DO Thread.Acquire(m); Thread.Release(m) END; Out.T(Fmt.Bool(Thread.TestAlert()));\n"
     "Thread.Alert(Thread.Self()); TRY Thread.AlertPause(1.0D0) EXCEPT Thread.Alerted => Out.T(\"alerted\") END;",
     "2 2 FALSE alerted "},
    {"ThreadWaitIsAnError", "VAR m := NEW(MUTEX); c := NEW(Thread.Condition);", "Thread.Wait(m, c)",
     "nothing could signal", true},

    // Pickles keep sharing, cycles, dynamic types and every kind of value.
    {"PickleSharingAndCycles",
     "TYPE L = REF RECORD v: INTEGER; next: L END;\n"
     "  P = REF RECORD a, b: L; t, u: TEXT END;\n"
     "VAR w := TextWr.New(); l: L; p: P;\n"
     "PROCEDURE Copy(r: REFANY): REFANY =\n"
     "  BEGIN Pickle.Write(w, r); RETURN Pickle.Read(TextRd.New(TextWr.ToText(w))) END Copy;",
     "l := NEW(L, v := 1); l.next := NEW(L, v := 2, next := l);\n"
     "p := NEW(P, a := l, b := l.next, t := \"shared\"); p.u := p.t;\n"
     "p := Copy(p); Out.T(Fmt.Int(p.a.v) & Fmt.Int(p.b.v)); Out.T(Fmt.Bool(p.a.next = p.b) & Fmt.Bool(p.b.next = p.a));\n"
     "Out.T(Fmt.Bool(p.t = p.u) & p.u); Out.T(Fmt.Bool(Copy(NIL) = NIL)); Out.T(NARROW(Copy(\"text\"), TEXT));",
     "12 TRUETRUE TRUEshared TRUE text "},
    {"PickleObjectsArraysSetsAtoms",
     "TYPE Color = {Red, Green, Blue}; S = SET OF Color;\n"
     "  B = OBJECT name: TEXT; self: B END;\n"
     "  D = B BRANDED \"D\" OBJECT grid: REF ARRAY OF ARRAY OF INTEGER; s: S; c: Color; x: REAL; y: LONGREAL;\n"
     "    fixed: ARRAY [1 .. 2] OF BOOLEAN; a: Atom.T END;\n"
     "VAR w := TextWr.New(); d := NEW(D, name := \"d\", s := S{Color.Red, Color.Blue}, c := Color.Green,\n"
     "  x := 1.5, y := -2.25D10, fixed := ARRAY [1 .. 2] OF BOOLEAN{FALSE, TRUE}, a := Atom.FromText(\"at\")); b: B;",
     "d.self := d; d.grid := NEW(REF ARRAY OF ARRAY OF INTEGER, 2, 3); d.grid[1, 2] := -7;\n"
     "Pickle.Write(w, d); b := Pickle.Read(TextRd.New(TextWr.ToText(w)));\n"
     "TYPECASE b OF D(e) => Out.T(\"D\" & e.name & Fmt.Bool(e.self = e) & Fmt.Int(NUMBER(e.grid[0])) & Fmt.Int(e.grid[1, 2]));\n"
     "  Out.T(Fmt.Bool(e.s = S{Color.Red, Color.Blue}) & Fmt.Int(ORD(e.c)) & Fmt.Real(e.x) & Fmt.LongReal(e.y));\n"
     "  Out.T(Fmt.Bool(e.fixed[2]) & Fmt.Bool(e.a = Atom.FromText(\"at\")));\n"
     "ELSE Out.T(\"not a D\") END;",
     "DdTRUE3-7 TRUE11.5-2.25e+10 TRUETRUE "},
    {"PickleOfAWriterIsRefused", "VAR w := TextWr.New();",
     "TRY Pickle.Write(w, w) EXCEPT Pickle.Error(m) => Out.T(m) END; Out.T(Fmt.Int(Wr.Length(w)));",
     "an object of type TextWr.T cannot be pickled 0 "},
};
    // Every cut and every damaged byte of a pickle ends in Pickle.Error
    // (Rd.EndOfFile for nothing at all) or in a value, never in a run-time error.
const Case kDamaged = {"DamagedPicklesRaiseError",
     "TYPE E = {A, B}; L = REF RECORD e: E; b: BOOLEAN; c: [0 .. 9]; t: TEXT; a: REF ARRAY OF L; next: L END;\n"
     "VAR w := TextWr.New(); l := NEW(L, e := E.B, b := TRUE, c := 9, t := \"abc\"); p: TEXT; errors, eofs, values := 0;\n"
     "PROCEDURE Try(t: TEXT) =\n"
     "  BEGIN TRY EVAL Pickle.Read(TextRd.New(t)); INC(values)\n"
     "  EXCEPT Pickle.Error => INC(errors) | Rd.EndOfFile => INC(eofs) END END Try;\n"
     "PROCEDURE Flip(t: TEXT; i: INTEGER; bit: [0 .. 7]): TEXT =\n"
     "  VAR ch := ORD(Text.GetChar(t, i));\n"
     "  BEGIN RETURN Text.Sub(t, 0, i) & Text.FromChar(VAL(Word.Xor(ch, Word.LeftShift(1, bit)), CHAR)) & Text.Sub(t, i + 1) END Flip;",
     "l.a := NEW(REF ARRAY OF L, 2); l.a[1] := l; l.next := NEW(L, t := l.t);\n"
     "Pickle.Write(w, l); p := TextWr.ToText(w);\n"
     "FOR k := 0 TO Text.Length(p) - 1 DO Try(Text.Sub(p, 0, k)) END;\n"
     "Out.T(Fmt.Int(errors) & \"/\" & Fmt.Int(Text.Length(p) - 1) & \" \" & Fmt.Int(eofs) & \" \" & Fmt.Int(values));\n"
     "errors := 0; values := 0;\n"
     "FOR i := 0 TO Text.Length(p) - 1 DO FOR bit := 0 TO 7 DO Try(Flip(p, i, bit)) END END;\n"
     "Out.T(Fmt.Bool(errors + values = 8 * Text.Length(p)) & Fmt.Bool(errors > values));\n"
     "errors := 0; Try(\"not a pickle\"); Try(\"M3PK1\\n\\003\\177\"); Out.T(Fmt.Int(errors - 0));",
     nullptr};
// clang-format on

class Natives : public testing::TestWithParam<Case> {};

// The directory made here is for files the program itself creates and is reached as Dir. It is
// separate from the one RunMain makes for the sources, so the two cannot clash.
TEST_P(Natives, Program) {
  const Case& c = GetParam();
  TestSupport::TempDir dir;
  const Ran r = RunMain(c.decls, c.body, dir.path().string());
  // Must come first: a case that expects a failure could otherwise take a program that never ran
  // for one that failed.
  ASSERT_TRUE(r.loaded) << r.diagnostics;
  if (c.fails) {
    // Without this check a program that wrongly runs to its end would be reported only as having
    // the wrong message; the output shows how far it came.
    ASSERT_FALSE(r.outcome.ok()) << r.output;
    EXPECT_NE(r.outcome.message.find(c.output), std::string::npos) << r.outcome.Report();
    // The output of a failing program is not compared, since the output field held the message
    // here.
    return;
  }
  ASSERT_TRUE(r.outcome.ok()) << r.outcome.Report() << "\noutput: " << r.output;
  EXPECT_EQ(r.output, c.output);
}

// The name of a case becomes part of the test's name, so names in the table must be unique and use
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Library, Natives, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Every prefix of a pickle but the empty one is an error; damaged bytes are
// errors or values, never a run-time error.
TEST(Pickle, CutsAndFlips) {
  const Case& c = kDamaged;
  // No directory is passed, as the program works on texts in memory.
  const Ran r = RunMain(c.decls, c.body);
  // A run-time error in any of the many reads would end the whole program, so this one check
  // covers the claim that damage never causes one.
  ASSERT_TRUE(r.outcome.ok()) << r.outcome.Report() << "\noutput: " << r.output;
  std::istringstream out(r.output);
  std::string cuts, eofs, values, flips, last;
  // Reads the five words in the order the program writes them. The first three come from a single
  // Out.T whose text has blanks inside, the last two from one call each.
  out >> cuts >> eofs >> values >> flips >> last;
  const std::size_t slash = cuts.find('/');
  // Without a slash the comparison below would prove nothing: substr(0, npos) is the whole word,
  // and npos + 1 wraps to 0, so the other side would be the whole word too.
  ASSERT_NE(slash, std::string::npos) << r.output;
  // A pickle of n characters is cut at every length from 0 to n - 1, which makes n reads. One of
  // them is the empty text, so n - 1 errors are due; for n = 40 the word would be "39/39".
  EXPECT_EQ(cuts.substr(0, slash), cuts.substr(slash + 1)) << "every cut but the empty one is a Pickle.Error";
  // The empty prefix is the one read that ends in Rd.EndOfFile.
  EXPECT_EQ(eofs, "1");
  EXPECT_EQ(values, "0");
  // Two truth values written together. The first says that errors and values add up to eight reads
  // per character, one for each flipped bit, so no flip ended in Rd.EndOfFile; the second says
  // that more flips were detected than were read as some value.
  EXPECT_EQ(flips, "TRUETRUE");
  // The error count is set back to 0 before two handmade texts are read, one with no pickle header
  // and one with bad bytes after it. Both must be refused.
  EXPECT_EQ(last, "2");
}

}  // namespace
