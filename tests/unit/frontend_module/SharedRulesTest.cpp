// A misuse of an operator or a built-in function reads alike whether it is
// found in an interface's constant or in a module's expression: the rule
// and its wording are one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/frontend_check/CheckSupport.h"

namespace {

using CheckSupport::Compile;

// Both halves of a test paste these declarations into interface C, so a type reads the same in
// either message. The expected texts depend on them: Rec has one field without a default, and Pt
// has three of which only z has one, so adding a field changes messages such as "the record's 3
// fields".
const std::string kTypes =
    "TYPE Color = {Red, Green}; Hue = SET OF Color; Rec = RECORD a: INTEGER END; Arr = ARRAY [0 .. "
    "2] OF INTEGER;\n"
    "TYPE Pt = RECORD x, y: INTEGER; z := 3 END;\n"
    "CONST A = Arr{1, 2, 3};\n";

// The one error of a compilation, without its place.
std::string OnlyError(const CheckSupport::Compiled& c) {
  // Anything but exactly one error returns all the messages, so the failing comparison prints them
  // instead of a bare count.
  std::vector<std::string> lines = CheckSupport::ErrorLines(c.messages);
  if (lines.size() != 1) return "not one error:\n" + c.messages;
  // The place in front differs between C.i3 and M.m3 and is cut off here; "error: " is 7
  // characters long, hence the 7 below.
  std::size_t at = lines[0].find("error: ");
  return lines[0].substr(at + 7);
}

// One rule broken twice. Both forms must give the message word for word, so their operands need
// the same types in the same order.
struct Misuse {
  const char* constant;    // written with literals, in an interface
  const char* expression;  // the same types through a module's variables
  const char* message;
};

class SharedRule : public testing::TestWithParam<Misuse> {};

// Runs two separate compilations, so that the error of one form can't hide or add to that of the
// other.
TEST_P(SharedRule, ReadsAlikeInConstantsAndModules) {
  const Misuse& m = GetParam();
  auto constant = Compile(
      {{"C.i3", "INTERFACE C;\n" + kTypes + "CONST X = " + m.constant + ";\nEND C.\n"}}, {"C"});
  EXPECT_EQ(OnlyError(*constant), m.message) << m.constant;
  // The module declares one variable for each operand type the table uses; a row with a new type
  // needs its variable here. EVAL accepts an expression of any type and drops the value, so the
  // expression itself is the only thing left to complain about.
  std::string module =
      "MODULE M EXPORTS Main;\nIMPORT C;\n"
      "VAR i: INTEGER; ch: CHAR; b: BOOLEAN; t: TEXT; r: REAL; k: C.Color; h: C.Hue; a: C.Arr;\n"
      "BEGIN\n  EVAL " +
      std::string(m.expression) + "\nEND M.\n";
  // C is compiled again without the constant X, so the single error has to come from M.m3.
  auto checked =
      Compile({{"C.i3", "INTERFACE C;\n" + kTypes + "END C.\n"}, {"M.m3", module}}, {"M.m3"});
  EXPECT_EQ(OnlyError(*checked), m.message) << m.expression;
}

// In the first row, 1 and 'a' are INTEGER and CHAR, as are i and ch, so both forms end in "found
// INTEGER and CHAR", left operand first. Enumeration and set types appear with their interface, as
// in 'C.Color', even when the constant stands inside C, where the source writes just Color.
const Misuse kMisuses[] = {
    {"1 + 'a'", "i + ch",
     "'+' needs two integers, reals or sets of one type, found INTEGER and CHAR"},
    {"1.0 / 2", "r / i", "'/' needs two reals or sets of one type, found REAL and INTEGER"},
    {"1.0 DIV 2.0", "r DIV r", "'DIV' needs two integers, found REAL and REAL"},
    {"TRUE AND 1", "b AND i", "'AND' needs BOOLEAN operands, found BOOLEAN and INTEGER"},
    {"\"x\" & 3", "t & i", "'&' needs two TEXTs, found TEXT and INTEGER"},
    {"1 = 'a'", "i = ch", "'=' needs operands of one type, found INTEGER and CHAR"},
    {"Color.Red < 1", "k < i",
     "'<' needs two ordinals, reals or sets of one type, found an enumeration 'C.Color' and "
     "INTEGER"},
    {"'a' IN Hue{}", "ch IN h",
     "'IN' needs an ordinal and a set of its type, found CHAR and a set type 'C.Hue'"},
    {"NOT 3", "NOT i", "NOT needs a BOOLEAN operand, found INTEGER"},
    {"-TRUE", "-b", "unary '-' needs a number, found BOOLEAN"},
    {"ABS('a')", "ABS(ch)", "'ABS' needs a number, found CHAR"},
    {"ORD(2.5)", "ORD(r)", "'ORD' needs an ordinal value, found REAL"},
    {"VAL(1.0, Color)", "VAL(r, C.Color)", "'VAL' needs an integer, found REAL"},
    {"VAL(1, REAL)", "VAL(i, REAL)", "'VAL' needs an ordinal type, found REAL"},
    {"VAL(1, 2)", "VAL(i, i)", "'VAL' needs an ordinal type as its second argument, found a value"},
    {"FLOAT(TRUE)", "FLOAT(b)", "'FLOAT' needs a number, found BOOLEAN"},
    {"FLOAT(1, 2.0)", "FLOAT(i, r)",
     "'FLOAT' needs a floating-point type as its second argument, found a value"},
    {"ROUND(1.0, 2)", "ROUND(r, i)",
     "'ROUND' needs INTEGER or LONGINT as its second argument, found a value"},
    {"FLOAT(1, INTEGER)", "FLOAT(i, INTEGER)",
     "'FLOAT' needs a floating-point type, found INTEGER"},
    {"FLOOR(1)", "FLOOR(i)", "'FLOOR' needs a floating-point number, found INTEGER"},
    {"ROUND(1.0, CHAR)", "ROUND(r, CHAR)",
     "'ROUND' needs INTEGER or LONGINT as its second argument"},
    {"FIRST(TEXT)", "FIRST(t)",
     "'FIRST' needs an ordinal, array or floating-point type, found TEXT"},
    {"NUMBER(REAL)", "NUMBER(r)", "'NUMBER' needs an ordinal or array type, found REAL"},
    {"MAX(1, 'a')", "MAX(i, ch)",
     "'MAX' needs two ordinals or two reals of one type, found INTEGER and CHAR"},
    {"ORD()", "ORD()", "'ORD' takes 1 argument, found 0"},
    {"FLOAT(1, REAL, REAL)", "FLOAT(i, REAL, REAL)", "'FLOAT' takes 1 or 2 arguments, found 3"},
    {"Color.Blue", "C.Color.Blue", "'Blue' is not an element of the enumeration"},
    {"BOOLEAN.Maybe", "BOOLEAN.Maybe", "'Maybe' can't be selected from BOOLEAN"},
    {"INTEGER{1}", "INTEGER{1}", "a constructor needs an array, record or set type, found INTEGER"},
    {"Rec{1, 2}", "C.Rec{1, 2}", "too many values for the record's 1 field"},
    {"Rec{b := 1}", "C.Rec{b := 1}", "'b' is not a field of the record"},
    {"Rec{}", "C.Rec{}", "no value for field 'a'"},
    {"Pt{1}", "C.Pt{i}", "no value for field 'y'"},
    {"Pt{1, x := 2}", "C.Pt{i, x := i}", "field 'x' given twice"},
    {"Pt{y := 1, x := 2, y := 3}", "C.Pt{y := i, x := i, y := i}", "field 'y' given twice"},
    {"Pt{x := 1, 2}", "C.Pt{x := i, i}", "a value by position can't follow one by name"},
    {"Pt{1, 2, 3, 4, 5}", "C.Pt{i, i, i, i, i}", "too many values for the record's 3 fields"},
    {"A['a']", "a[ch]", "an index must be of the array's index type, found CHAR"},
    {"Hue{}[0]", "h[0]", "only an array can be indexed, found a set type 'C.Hue'"},
};

// Each row becomes a test of its own, named by its index in the table, so a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Check, SharedRule, testing::ValuesIn(kMisuses));

// The fields left out of a record constructor take their defaults, and
// values by name may come in any order after those by position.
TEST(SharedRules, RecordConstructorsBindByPositionThenName) {
  // The first two leave z to its default 3. In the last, 1 goes to x by position, then z and y
  // follow by name, out of their declared order and with z's default replaced.
  for (const char* cons : {"Pt{1, 2}", "Pt{y := 2, x := 1}", "Pt{1, z := 4, y := 2}"}) {
    auto constant =
        Compile({{"C.i3", "INTERFACE C;\n" + kTypes + "CONST X = " + cons + ";\nEND C.\n"}}, {"C"});
    EXPECT_EQ(constant->messages, "") << cons;
    // The module reaches the type through its import, so "C." goes in front: the first form
    // becomes "p := C.Pt{1, 2}".
    std::string module = "MODULE M EXPORTS Main;\nIMPORT C;\nVAR p: C.Pt;\nBEGIN\n  p := C." +
                         std::string(cons) + "\nEND M.\n";
    auto checked =
        Compile({{"C.i3", "INTERFACE C;\n" + kTypes + "END C.\n"}, {"M.m3", module}}, {"M.m3"});
    EXPECT_EQ(checked->messages, "") << cons;
  }
}

}  // namespace
