/*
 * Checks the Modula-3 text that GenTypeCode writes for types and for procedure headers. Types are
 * built by hand with the fixture's helpers, and their text is compared with that of Type::ToText,
 * so the two printers must agree on these cases. Headers go through the Header helper, which
 * prints into a string at a chosen width and start column. Short headers are compared whole; a
 * long one is checked line by line for indentation and width, then against its one-line form with
 * the blanks removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "emit/GenTypeCode.h"
#include "../type/TypeFixtures.h"
#include "prettyprint/PrettyPrinter.h"
#include "prettyprint/Writer.h"
#include "tests/support/InternalError.h"

namespace {

using namespace Fixture;
using Type::Mode;

class GenTypeCodeTest : public TypeTest {};

// The generated module spells a procedure type in full, as the model's own
// text does: "PROCEDURE" alone is no type.
TEST_F(GenTypeCodeTest, ReadsAsTypeTextProcedureTypesIncluded) {
  Type::Procedure* takesInt =
      Proc({Formal(Mode::Value, "a", Type::integer)}, Type::boolean, NoRaises());
  // A null result means none, and std::nullopt for the raises set prints as RAISES ANY. NoRaises()
  // prints nothing in a type's text, whereas a header spells it out as RAISES {}.
  Type::Procedure* bare = Proc({}, nullptr, std::nullopt);
  auto* object = TestHeap::New<Type::Object>();
  object->super = Type::root;
  object->fields = {Field("f", bare)};
  object->methods = {MethodOf("m", Sig({Formal(Mode::Var, "p", bare)}, nullptr, NoRaises()))};
  auto* packed = TestHeap::New<Type::Packed>();
  packed->size = 8;
  packed->base = Range(Type::integer, 0, 255);
  struct Case {
    const char* what;
    const Type::T* type;
    std::string text;
  };
  // The texts are exact down to their blanks, such as the one before a value formal and the two
  // behind VAR. A result that spells out a procedure, even at its end as in REF PROCEDURE, is
  // bracketed; one printed by name, as Intf.P, is not. The smallest INTEGER is written as a
  // difference because its magnitude, 2147483648, is one more than 16_7FFFFFFF, the largest 32-bit
  // INTEGER.
  const std::vector<Case> cases = {
      {"procedure with formals", takesInt, "PROCEDURE( a: INTEGER): BOOLEAN"},
      {"procedure without formals", bare, "PROCEDURE() RAISES ANY"},
      {"record field", RecordOf({Field("p", bare)}), "RECORD p: PROCEDURE() RAISES ANY END"},
      {"reference target", RefTo(takesInt), "REF PROCEDURE( a: INTEGER): BOOLEAN"},
      {"fields and methods", object,
       "ROOT OBJECT\nf: PROCEDURE() RAISES ANY\nMETHODS\nm(VAR  p: PROCEDURE() RAISES ANY)\nEND"},
      // A raises set behind a result that ends in a signature would belong to it.
      {"procedure result", Proc({}, takesInt, std::nullopt),
       "PROCEDURE(): (PROCEDURE( a: INTEGER): BOOLEAN) RAISES ANY"},
      {"result ending in a procedure", Proc({}, RefTo(bare), NoRaises()),
       "PROCEDURE(): (REF PROCEDURE() RAISES ANY)"},
      {"named procedure result", Proc({}, Named(Proc({}, nullptr, NoRaises()), "Intf", "P"),
                                      std::nullopt),
       "PROCEDURE(): Intf.P RAISES ANY"},
      {"named procedure type", Named(Proc({}, nullptr, NoRaises()), "Intf", "P"), "Intf.P"},
      {"NIL", nullptr, ""},
      {"packed", packed, "BITS 8 FOR [0..255]"},
      {"open array", OpenArrayOf(Type::integer), "ARRAY  OF INTEGER"},
      {"char subrange", Range(Type::char_, 97, 122), "[VAL(97, CHAR) .. VAL(122, CHAR)]"},
      {"subrange from the smallest INTEGER", Range(Type::integer, -2147483647 - 1, 0),
       "[-16_7FFFFFFF-1..0]"},
      {"predefined", Type::untracedRoot, "UNTRACED ROOT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both printers must give the same text, and the call without the flag must match the call
    // with true.
    EXPECT_EQ(Type::ToText(c.type, true), c.text);
    EXPECT_EQ(GenTypeCode::ToText(c.type, true), c.text);
    EXPECT_EQ(GenTypeCode::ToText(c.type), c.text);
  }
  // With false the name may not be used, and an opaque type has no other spelling; the error then
  // comes back as the text itself instead of being raised.
  EXPECT_EQ(GenTypeCode::ToText(Type::text, false),
            "***Error*** Opaque type only printed by name: supertype ROOT");
}

// The text of the brand check's warning for a BRANDED type without a brand.
TEST_F(GenTypeCodeTest, BrandedReferenceWithoutBrandTextPrintsWithoutTheWord) {
  // A default is written in the form its field's type needs: 120 becomes VAL(120, CHAR) for the
  // CHAR field, while 7 stays a plain number for the integer subrange.
  Type::Ref* r =
      RefTo(RecordOf({Field("a", Type::integer, Ord(3)), Field("c", Type::char_, Ord(120)),
                      Field("d", Range(Type::integer, 5, 9), Ord(7))}));
  r->branded = true;
  EXPECT_EQ(GenTypeCode::ToText(r, true),
            "REF RECORD a: INTEGER:= 3; c: CHAR:= VAL(120, CHAR); d: [5..9]:= 7 END");
}

// In contrast to the opaque type above, a plain reference type asked for without its name raises
// an internal error.
TEST_F(GenTypeCodeTest, InternalErrorNamesThePrinter) {
  EXPECT_EQ(TestSupport::InternalReport([] { GenTypeCode::ToText(Type::null, false); }),
            "durastub: internal error: GenTypeCode.ToText met a plain reference type");
}

// Prints one header and returns its text. The leading blanks go through the same printer, so the
// header starts at column and they count towards width. Close comes before Text so that the whole
// header has reached the writer. Null prefixes mean none.
std::string Header(std::string_view name, const Type::Signature& sig, std::string_view suffix,
                   const std::vector<std::string>* prefixes = nullptr, int column = 0,
                   int width = 75) {
  PrettyPrinter::StringWriter writer;
  PrettyPrinter::T pp(writer, width);
  pp.PutText(std::string(static_cast<std::size_t>(column), ' '));
  GenTypeCode::ProcHeader(pp, name, sig, suffix, prefixes);
  pp.Close();
  return writer.Text();
}

// Width 75 unless a case says otherwise.
TEST_F(GenTypeCodeTest, HeadersThatFitStayOnOneLine) {
  // Marked as out-only and given a default so that a case below can show a header carrying
  // neither.
  Type::Formal* out = Formal(Mode::Value, "o", Type::integer);
  out->outOnly = true;
  out->default_ = Ord(4);
  // One entry for each formal of the signature: the first brings its own trailing blank and lands
  // before the mode, as in <*UNUSED*> VAR a, and the empty one adds nothing.
  const std::vector<std::string> prefixes = {"<*UNUSED*> ", ""};
  struct Case {
    const char* what;
    std::string name;
    Type::Signature sig;
    std::string suffix;
    const std::vector<std::string>* prefixes;
    std::string expected;
    int width = 75;
  };
  // Printed at both sides of the limit: 66 columns up to BOOLEAN and 10 for " RAISES {}" make 76,
  // so width 76 holds it and width 75 does not.
  const Type::Signature surrogate =
      Sig({Formal(Mode::Var, "x", Type::integer), Formal(Mode::Value, "y", Type::text)},
          Type::boolean, NoRaises());
  // ProcHeader puts self: T in front of the formals itself. The suffix goes onto the names of the
  // method's formals, but neither onto self nor into a procedure type: code_arg stands beside a
  // result that still says code.
  const std::vector<Case> cases = {
      {"surrogate, 76 columns wide", "Log_m", surrogate, "_arg", nullptr,
       "PROCEDURE Log_m(self: T; VAR x_arg: INTEGER; y_arg: TEXT): BOOLEAN RAISES {}", 76},
      {"the same at width 75 breaks before the raises part", "Log_m", surrogate, "_arg", nullptr,
       "PROCEDURE Log_m(self: T; VAR x_arg: INTEGER; y_arg: TEXT): BOOLEAN\n     RAISES {}"},
      {"raises any", "Log_m", Sig({}, nullptr, std::nullopt), "_arg", nullptr,
       "PROCEDURE Log_m(self: T) RAISES ANY"},
      {"raises nothing", "Log_m", Sig({}, nullptr, NoRaises()), "_arg", nullptr,
       "PROCEDURE Log_m(self: T) RAISES {}"},
      {"replay", "Replay_m",
       Sig({Formal(Mode::Value, "log", Named(TestHeap::New<Type::Opaque>(), "Rd", "T"))}, nullptr,
           std::vector{Exc("StableLog", "Error")}),
       "", nullptr, "PROCEDURE Replay_m(self: T; log: Rd.T) RAISES {StableLog.Error}"},
      {"two exceptions", "P", Sig({}, nullptr, std::vector{Exc("Intf", "E"), Exc("Intf", "F")}), "",
       nullptr, "PROCEDURE P(self: T) RAISES {Intf.E, Intf.F}"},
      {"readonly formal of a named type", "Log_m",
       Sig({Formal(Mode::Readonly, "z", Named(RecordOf({}), "Intf", "T"))}, nullptr, NoRaises()),
       "_arg", nullptr, "PROCEDURE Log_m(self: T; READONLY z_arg: Intf.T) RAISES {}"},
      {"open array formal", "Log_m",
       Sig({Formal(Mode::Value, "a", OpenArrayOf(Type::integer))}, nullptr, NoRaises()), "_arg",
       nullptr, "PROCEDURE Log_m(self: T; a_arg: ARRAY  OF INTEGER) RAISES {}"},
      {"out pragma and default are left out", "Log_m", Sig({out}, nullptr, NoRaises()), "_arg",
       nullptr, "PROCEDURE Log_m(self: T; o_arg: INTEGER) RAISES {}"},
      {"procedure-typed formal", "Log_m",
       Sig({Formal(Mode::Value, "p", Proc({}, Type::integer, NoRaises()))}, nullptr, NoRaises()),
       "_arg", nullptr, "PROCEDURE Log_m(self: T; p_arg: PROCEDURE(): INTEGER) RAISES {}"},
      // The method's own result type; the raises part stays the method's.
      {"procedure result", "Log_swap",
       Sig({Formal(Mode::Value, "code", Type::integer)},
           Proc({Formal(Mode::Value, "code", Type::integer)}, nullptr, NoRaises()),
           std::vector{Exc("Intf", "E")}),
       "_arg", nullptr,
       "PROCEDURE Log_swap(self: T; code_arg: INTEGER): (PROCEDURE( code: INTEGER)) RAISES "
       "{Intf.E}", 100},
      {"prefixes", "P",
       Sig({Formal(Mode::Var, "a", Type::char_), Formal(Mode::Value, "b", Type::real)},
           Type::integer, NoRaises()),
       "", &prefixes, "PROCEDURE P(self: T; <*UNUSED*> VAR a: CHAR; b: REAL): INTEGER RAISES {}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Header(c.name, c.sig, c.suffix, c.prefixes, 0, c.width), c.expected) << c.what;
  }
}

// Splits at line ends and drops them; a line end at the very end adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lets a broken header be compared with its unbroken form. The lambda takes unsigned char because
// isspace is undefined for negative values other than EOF.
std::string WithoutBlanks(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](unsigned char c) { return std::isspace(c) != 0; }),
             text.end());
  return text;
}

// The line must hold something besides blanks; otherwise this is npos, and the substr calls below
// would throw.
std::size_t Indentation(const std::string& line) { return line.find_first_not_of(' '); }

// A long header breaks only where its pieces meet; every continuation line is
// indented 4 past "PROCEDURE" and none passes the width, except for a piece
// that is longer than a line on its own.
TEST_F(GenTypeCodeTest, LongHeaderBreaksWithinTheWidth) {
  Type::UserDefined* kind = Named(Enum({"A"}), "Accounts", "TransactionKind");
  // Longer than the width of 75, so no choice of breaks can make this formal fit.
  const std::string longName(80, 'n');
  Type::Signature sig = Sig(
      {Formal(Mode::Var, "sourceAccount", Named(RecordOf({}), "Accounts", "AccountNumber")),
       Formal(Mode::Readonly, "targetAccount", Named(RecordOf({}), "Accounts", "AccountNumber")),
       Formal(Mode::Value, "amount", Type::longreal), Formal(Mode::Value, "kind", kind),
       Formal(Mode::Value, "memo", Type::text),
       Formal(Mode::Value, longName.c_str(), Type::integer),
       Formal(Mode::Value, "flags", SetOf(kind))},
      Named(RecordOf({}), "Accounts", "TransferReceipt"),
      std::vector{Exc("Accounts", "InsufficientFunds"), Exc("Accounts", "AccountClosed"),
                  Exc("StableLog", "Error"), Exc("Thread", "Alerted")});
  // The formal as printed, 80 characters of name and 13 of suffix and type, 93 in all.
  const std::string longPiece = "n" + longName.substr(1) + "_arg: INTEGER";
  // The second start column shows that continuation lines are indented from where PROCEDURE stands
  // and not from the margin.
  for (int column : {0, 6}) {
    SCOPED_TRACE(column);
    const std::string text = Header("Log_transferBetweenAccounts", sig, "_arg", nullptr, column);
    const std::vector<std::string> lines = Lines(text);
    // Without breaks the loop over the continuation lines would check nothing.
    ASSERT_GT(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0].substr(0, static_cast<std::size_t>(column) + 10),
              std::string(static_cast<std::size_t>(column), ' ') + "PROCEDURE ");
    // " RAISES" brings its own blank to the start of its line.
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::string rest = lines[i].substr(static_cast<std::size_t>(column) + 4);
      EXPECT_EQ(Indentation(lines[i]), rest.rfind(" RAISES", 0) == 0 ? column + 5u : column + 4u)
          << lines[i];
    }
    for (const std::string& line : lines) {
      const std::string content = line.substr(Indentation(line));
      // The break falls behind the separator, so the blank after the semicolon stays on the long
      // line and is part of the comparison.
      EXPECT_TRUE(line.size() <= 75 || content == longPiece + "; ") << line;
    }
    std::ostringstream oneLine;
    oneLine << "PROCEDURE Log_transferBetweenAccounts(self: T; VAR sourceAccount_arg: "
               "Accounts.AccountNumber; READONLY targetAccount_arg: Accounts.AccountNumber; "
               "amount_arg: LONGREAL; kind_arg: Accounts.TransactionKind; memo_arg: TEXT; "
            << longPiece
            << "; flags_arg: SET OF Accounts.TransactionKind): Accounts.TransferReceipt RAISES "
               "{Accounts.InsufficientFunds, Accounts.AccountClosed, StableLog.Error, "
               "Thread.Alerted}";
    // Checks that breaking lost, added or reordered no piece; the placing of the lines was checked
    // above.
    EXPECT_EQ(WithoutBlanks(text), WithoutBlanks(oneLine.str()));
  }
}

// Two prefixes would fit self and x together, but self is not counted, so the list is one too long
// for this signature.
TEST_F(GenTypeCodeTest, PrefixesThatDoNotFitTheFormalsAreAnInternalError) {
  const std::vector<std::string> prefixes = {"a", "b"};
  EXPECT_THAT(TestSupport::InternalReport([&] {
                Header("P", Sig({Formal(Mode::Value, "x", Type::integer)}, nullptr, NoRaises()),
                       "", &prefixes);
              }),
              testing::StartsWith("durastub: internal error: ProcHeader got a prefix list"));
}

}  // namespace
