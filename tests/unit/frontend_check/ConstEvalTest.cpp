// Constant expressions: the values the checker computes and the errors for
// what is no legal constant.
#include <cmath>

#include "CheckSupport.h"
#include "frontend/ConstEval.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;
using Kind = M3::ConstValue::Kind;

const std::string kPrelude =
    "INTERFACE C;\nIMPORT Text, Word;\n"
    "TYPE Color = {Red, Green, Blue};\nHue = SET OF Color;\nSmall = [-5 .. 5];\n"
    "Arr = ARRAY [3 .. 9] OF CHAR;\nRec = RECORD a: INTEGER; b := 'x' END;\n"
    "CONST\n";

// Compiles one constant X = expr after the prelude, for a target whose
// INTEGER has wordSize bits.
std::unique_ptr<CheckSupport::Compiled> ConstantX(const std::string& expr, int wordSize = 32) {
  CheckSupport::Options options;
  options.wordSize = wordSize;
  // The result owns both the temporary directory and the context, so a caller keeps it alive for
  // as long as it uses a value found through it. The two spaces and "X = " put the expression at
  // column 7.
  return Compile({{"C.i3", kPrelude + "  X = " + expr + ";\nEND C.\n"}}, {"C"}, options);
}

struct Ordinal {
  const char* expr;
  // Booleans and characters are expected by ordinal number too: FALSE is 0, TRUE is 1 and 'x' is
  // 120. Results of Word operations are given as the signed reading of the bit pattern, so
  // 16_F0000000 at 32 bits is -268435456.
  std::int64_t value;
};

class OrdinalValue : public testing::TestWithParam<Ordinal> {};

TEST_P(OrdinalValue, IsComputed) {
  auto c = ConstantX(GetParam().expr);
  // A failed compile stops the test here and prints its messages, which say more than a missing
  // value would.
  ASSERT_EQ(c->status, 0) << c->messages;
  const M3::ConstValue* v = c->Const("C", "X");
  // Const gives null when X is not a constant declaration or has no computed value, so this must
  // hold before the fields are read.
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kind, Kind::Ordinal);
  EXPECT_EQ(v->ord, GetParam().value) << GetParam().expr;
}

// All rows are computed with a 32-bit INTEGER. DIV rounds down and MOD takes the sign of the
// divisor: -7 DIV 2 is -4 with remainder 1, since -4 * 2 + 1 = -7, and 7 DIV -2 is -4 with
// remainder -1, since -4 * -2 - 1 = 7. Sizes add up from the parts: Rec is 32 bits of INTEGER plus
// 8 of CHAR, giving 40, and Arr has 7 elements of 8 bits, giving 56.
const Ordinal kOrdinals[] = {
    {"-7 DIV 2", -4},
    {"-7 MOD 2", 1},
    {"7 DIV -2", -4},
    {"7 MOD -2", -1},
    {"-8 DIV 2", -4},
    {"FIRST(INTEGER)", -2147483648LL},
    {"LAST(INTEGER) - 1 + 1", 2147483647},
    {"LAST(CARDINAL)", 2147483647},
    {"16_FFFFFFFF", -1},
    {"NUMBER(Color)", 3},
    {"LAST(Color)", 2},
    {"FIRST(Small)", -5},
    {"NUMBER(Small)", 11},
    {"NUMBER(Arr)", 7},
    {"FIRST(Arr)", 3},
    {"NUMBER(['a' .. 'z'])", 26},
    {"ORD(VAL(2, Color))", 2},
    {"ORD('A')", 65},
    {"BITSIZE(ADDRESS)", 32},
    {"BITSIZE(LONGINT)", 64},
    {"BITSIZE(Word.T)", 32},
    {"Word.Size", 32},
    {"BYTESIZE(CHAR)", 1},
    {"ADRSIZE(REAL)", 4},
    {"BITSIZE(Color)", 8},
    {"BITSIZE(BITS 3 FOR [0 .. 7])", 3},
    {"BITSIZE(Rec)", 40},
    {"BITSIZE(Arr)", 56},
    {"MIN(3, -4)", -4},
    {"MAX('a', 'b')", 98},
    {"ABS(-42)", 42},
    {"FLOOR(-2.5)", -3},
    {"CEILING(2.25D0)", 3},
    {"ROUND(2.5)", 3},
    {"TRUNC(-2.7)", -2},
    {"Color.Green IN Hue{Color.Red .. Color.Green}", 1},
    {"Hue{Color.Red} <= Hue{Color.Red, Color.Blue}", 1},
    {"Hue{Color.Red} + Hue{Color.Blue} = Hue{Color.Red, Color.Blue}", 1},
    {"NOT (1 < 2) OR FALSE", 0},
    {"ARRAY [0 .. 2] OF INTEGER{4, 5, 6}[1]", 5},
    {"Rec{a := 7}.a", 7},
    // Aggregates compare by value, however written.
    {"ORD(Arr{'a', ..} = Arr{'a', 'a', 'a', 'a', 'a', 'a', 'a'})", 1},
    {"ORD(Arr{'a', ..} # Arr{'a', 'a', 'a', 'a', 'a', 'a', 'b'})", 1},
    {"ORD(Rec{1, 'x'} = Rec{a := 1})", 1},
    {"ORD(Rec{1} = Rec{2})", 0},
    {"ORD(Rec{1} # Rec{1})", 0},
    {"Rec{1}.b", 120},
    // Texts compare by their characters, however their concatenations split them.
    {"ORD(\"ab\" & \"c\" = \"a\" & (\"\" & \"bc\"))", 1},
    {"ORD(\"ab\" & \"c\" = \"a\" & \"bd\")", 0},
    {"ORD(\"abc\" # \"ab\")", 1},
    // BOOLEAN is the enumeration {FALSE, TRUE}.
    {"ORD(BOOLEAN.TRUE)", 1},
    {"ORD(BOOLEAN.FALSE < TRUE)", 1},
    // Word's operations on constants, INTEGER read as an unsigned 32-bit word.
    {"Word.Plus(1, 2)", 3},
    {"Word.Plus(LAST(INTEGER), 1)", -2147483648LL},
    {"Word.Minus(0, 1)", -1},
    {"Word.Times(16_10000, 16_10000)", 0},
    {"Word.Divide(-1, 2)", 2147483647},
    {"Word.Mod(-1, 10)", 5},
    {"ORD(Word.LT(1, -1))", 1},
    {"ORD(Word.GE(-2, -1))", 0},
    {"Word.And(16_FF, Word.Not(16_0F))", 0xF0},
    {"Word.Or(1, 6)", 7},
    {"Word.Xor(5, 3)", 6},
    {"Word.LeftShift(1, Word.Size DIV 2)", 65536},
    {"Word.LeftShift(1, 31)", -2147483648LL},
    {"Word.RightShift(-1, 28)", 15},
    {"Word.Shift(-1, -28)", 15},
    {"Word.Shift(1, 32)", 0},
    {"Word.Rotate(1, -1)", -2147483648LL},
    {"Word.RightRotate(16_F, 4)", -268435456LL},
    {"Word.LeftRotate(Word.RightRotate(12345, 7), 7)", 12345},
    {"Word.Extract(16_12345678, 8, 8)", 0x56},
    {"Word.Extract(-1, 0, 32)", -1},
    {"Word.Insert(0, -1, 4, 4)", 0xF0},
    {"Word.Insert(16_FF, 0, 28, 4)", 0xFF},
    {"Word.Extract(n := 4, i := 4, x := 16_AB)", 0xA},
    // LONGINT arithmetic up to the ends of 64 bits.
    {"ORD(LAST(LONGINT) - VAL(1, LONGINT) + VAL(1, LONGINT) = LAST(LONGINT))", 1},
    {"ORD(FIRST(LONGINT) + VAL(0, LONGINT) = FIRST(LONGINT))", 1},
    {"ORD(FIRST(LONGINT) MOD VAL(-1, LONGINT) = VAL(0, LONGINT))", 1},
    {"ORD(-(FIRST(LONGINT) + VAL(1, LONGINT)) = LAST(LONGINT))", 1},
    {"ORD(FLOOR(-9.223372036854775808D18, LONGINT) = FIRST(LONGINT))", 1},
};

// No name generator is given, so the cases are numbered by their place in the table. That is why
// the value check prints the expression.
INSTANTIATE_TEST_SUITE_P(Check, OrdinalValue, testing::ValuesIn(kOrdinals));

struct Failing {
  const char* expr;
  // Counted from 1 in the whole source line, not within the expression. In LAST(INTEGER) + 1 the
  // call fills columns 7 to 19 and a space follows, so the operator is at 21.
  int column;
  // Matched as a part of the reported message, so a row may give just its beginning, as "'+'
  // needs" does.
  const char* message;
};

class ConstantError : public testing::TestWithParam<Failing> {};

// ExpectErrors also compares the number of errors, so a bad expression must give exactly one
// message: a follow-up error about X itself would fail the test.
TEST_P(ConstantError, IsReportedAtTheExpression) {
  auto c = ConstantX(GetParam().expr);
  ExpectErrors(*c, {"C.i3:9:" + std::to_string(GetParam().column) + ": " + GetParam().message});
}

// X's expression starts in column 7; binary operators are reported at the
// operator.
const Failing kFailing[] = {
    {"LAST(INTEGER) + 1", 21, "integer overflow in constant expression"},
    {"FIRST(INTEGER) * -1", 22, "integer overflow in constant expression"},
    {"ABS(FIRST(INTEGER))", 7, "integer overflow in constant expression"},
    {"NUMBER(INTEGER)", 7, "integer overflow in constant expression"},
    {"FLOOR(1.0E30)", 7, "integer overflow in constant expression"},
    {"1 DIV 0", 9, "division by zero"},
    {"5 MOD (3 - 3)", 9, "division by zero"},
    {"1.0 / 0.0", 11, "division by zero"},
    {"1 + 'a'", 9, "'+' needs two integers, reals or sets"},
    {"\"x\" & 3", 11, "'&' needs two TEXTs"},
    {"1.0 + 1.0D0", 11, "'+' needs"},
    {"FIRST(TEXT)", 7, "'FIRST' needs an ordinal, array or floating-point type, found TEXT"},
    {"NUMBER(ARRAY OF INTEGER)", 7, "'NUMBER' of an open array is not a constant"},
    {"VAL(7, Color)", 7, "'VAL' of 7 is out of the range of an enumeration"},
    {"NEW(REF INTEGER)", 7, "'NEW' is not allowed in a constant expression"},
    {"Text.Length(\"ab\")", 7, "a procedure call is not a constant expression"},
    {"Word.LeftShift(1, 32)", 7, "'Word.LeftShift' shifts by 32, outside 0..31"},
    {"Word.Divide(1, 0)", 7, "'Word.Divide' divides by zero"},
    {"Word.Extract(1, 30, 3)", 7,
     "'Word.Extract' takes 3 bits from bit 30, beyond the 32 of a word"},
    {"Word.Plus(x := 1, 2)", 25, "an argument by position can't follow one by name"},
    {"Word.Plus(1)", 7, "missing argument for formal 'y' of 'Word.Plus'"},
    {"Word.Not(1, 2)", 19, "'Word.Not' takes no such argument"},
    {"Word.Plus('a', 1)", 17, "'Word.Plus' needs an INTEGER, found CHAR"},
    // Past the ends of 64 bits, where the arithmetic itself overflows.
    {"LAST(LONGINT) + VAL(1, LONGINT)", 21, "integer overflow in constant expression"},
    {"FIRST(LONGINT) - VAL(1, LONGINT)", 22, "integer overflow in constant expression"},
    {"LAST(LONGINT) * VAL(2, LONGINT)", 21, "integer overflow in constant expression"},
    {"FIRST(LONGINT) DIV VAL(-1, LONGINT)", 22, "integer overflow in constant expression"},
    {"-FIRST(LONGINT)", 7, "integer overflow in constant expression"},
    {"ABS(FIRST(LONGINT))", 7, "integer overflow in constant expression"},
    {"NUMBER(LONGINT)", 7, "integer overflow in constant expression"},
    {"FLOOR(9.223372036854775808D18, LONGINT)", 7, "integer overflow in constant expression"},
    {"Hue{Color.Red, 3}", 22, "a set element must be of the set's element type"},
    {"Rec{1, 'a', 3}", 19, "too many values"},
    {"Arr{'a', 'b'}", 7, "the array has 7 elements, the constructor gives 2"},
    {"MIN(1, 'a')", 7, "'MIN' needs two ordinals or two reals of one type"},
    {"ORD()", 7, "'ORD' takes 1 argument, found 0"},
};

INSTANTIATE_TEST_SUITE_P(Check, ConstantError, testing::ValuesIn(kFailing));

// One constant under both word sizes: its value, or an error (NIL: none)
// with the message it gives.
struct Sized {
  const char* expr;
  // Compared only when error32 is null. In a row that expects an error the 0 is a filler, whereas
  // in the last row, which has no error, it is the real result.
  std::int64_t at32;
  const char* error32;
  std::int64_t at64;
  // Independent of error32: a row may fail at one size and fold at the other, or fail at both with
  // different messages.
  const char* error64;
};

class WordSize : public testing::TestWithParam<Sized> {};

// Each row is compiled twice, once per word size. The error branch looks for the text anywhere in
// the messages and ignores position and number of errors, which makes it looser than the
// ConstantError test.
TEST_P(WordSize, FoldsWithTheRunsInteger) {
  const Sized& p = GetParam();
  for (int bits : {32, 64}) {
    auto c = ConstantX(p.expr, bits);
    const char* error = bits == 32 ? p.error32 : p.error64;
    if (error != nullptr) {
      EXPECT_NE(c->status, 0) << p.expr << " at " << bits;
      EXPECT_NE(c->messages.find(error), std::string::npos) << p.expr << " at " << bits << ": " << c->messages;
      // There is no value to compare after an expected error, so the loop goes on to the next
      // size.
      continue;
    }
    // A failure here leaves the whole test, so an unexpected error at 32 bits means that the row
    // is not tried at 64.
    ASSERT_EQ(c->status, 0) << p.expr << " at " << bits << ": " << c->messages;
    EXPECT_EQ(c->Const("C", "X")->ord, bits == 32 ? p.at32 : p.at64) << p.expr << " at " << bits;
  }
}

// The two messages tell apart where a number stops fitting. At 32 bits 2147483647 + 1 has two
// legal literals and overflows in the addition, while 4294967295 is already refused as a literal.
constexpr const char* kOverflow = "integer overflow in constant expression";
constexpr const char* kTooLarge = "integer literal too large";

// Based literals may fill the whole word, decimal ones only the non-negative range: at 32 bits
// 16_FFFFFFFF is -1, but 4294967295 is too large. NUMBER shows the same edge by counting: [1 ..
// LAST(INTEGER)] has LAST(INTEGER) values and fits, and starting at 0 adds the one that overflows.
// In the last row 16_7FFFFFFF equals LAST(INTEGER) at 32 bits, so the comparison is false, and
// lies below it at 64.
const Sized kSized[] = {
    {"LAST(INTEGER)", 2147483647, nullptr, INT64_MAX, nullptr},
    {"FIRST(INTEGER)", -2147483648LL, nullptr, INT64_MIN, nullptr},
    {"LAST(CARDINAL)", 2147483647, nullptr, INT64_MAX, nullptr},
    {"BITSIZE(INTEGER)", 32, nullptr, 64, nullptr},
    {"Word.Size", 32, nullptr, 64, nullptr},
    {"LAST([0 .. 4294967295])", 0, kTooLarge, 4294967295LL, nullptr},
    {"LAST([0 .. 16_FFFFFFFF])", -1, nullptr, 4294967295LL, nullptr},  // 32 bits: the pattern of -1
    {"16_FFFFFFFFFFFFFFFF", 0, kTooLarge, -1, nullptr},
    {"9223372036854775807", 0, kTooLarge, INT64_MAX, nullptr},
    {"9223372036854775808", 0, kTooLarge, 0, kTooLarge},
    {"16_1FFFFFFFFFFFFFFFF", 0, kTooLarge, 0, kTooLarge},
    {"Word.LeftShift(1, 40)", 0, "shifts by 40, outside 0..31", 1099511627776LL, nullptr},
    {"Word.LeftShift(1, 63)", 0, "outside 0..31", INT64_MIN, nullptr},
    {"Word.LeftShift(1, 64)", 0, "outside 0..31", 0, "shifts by 64, outside 0..63"},
    {"Word.Plus(LAST(INTEGER), 1)", -2147483648LL, nullptr, INT64_MIN, nullptr},
    {"Word.Extract(-1, 32, 3)", 0, "beyond the 32 of a word", 7, nullptr},
    // Each boundary: the last value that fits, then one past it.
    {"LAST(INTEGER) - 1 + 1", 2147483647, nullptr, INT64_MAX, nullptr},
    {"2147483647 + 1", 0, kOverflow, 2147483648LL, nullptr},
    {"-2147483647 - 2", 0, kOverflow, -2147483649LL, nullptr},
    {"65536 * 32768", 0, kOverflow, 2147483648LL, nullptr},
    {"LAST(INTEGER) + 1", 0, kOverflow, 0, kOverflow},
    {"FIRST(INTEGER) - 1", 0, kOverflow, 0, kOverflow},
    {"LAST(INTEGER) * 2", 0, kOverflow, 0, kOverflow},
    {"FIRST(INTEGER) DIV -1", 0, kOverflow, 0, kOverflow},
    {"-FIRST(INTEGER)", 0, kOverflow, 0, kOverflow},
    {"ABS(FIRST(INTEGER))", 0, kOverflow, 0, kOverflow},
    {"NUMBER(INTEGER)", 0, kOverflow, 0, kOverflow},
    {"NUMBER([0 .. LAST(INTEGER)])", 0, kOverflow, 0, kOverflow},
    {"NUMBER([1 .. LAST(INTEGER)])", 2147483647, nullptr, INT64_MAX, nullptr},
    {"ORD(LAST(INTEGER) > 16_7FFFFFFF)", 0, nullptr, 1, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Check, WordSize, testing::ValuesIn(kSized));

// The word size belongs to the run: compiles of both sizes, alive together
// and made in turn, each keep their own INTEGER.
TEST(Constants, RunsOfTwoWordSizesDoNotMeet) {
  // The same text serves both sizes, so a difference in X or Y can come only from the options.
  const std::string text = kPrelude + "  X = LAST(INTEGER);\n  Y = BITSIZE(CARDINAL);\nEND C.\n";
  CheckSupport::Options wide;
  wide.wordSize = 64;
  // The sizes alternate 64, 32, 64, 32, and the results are read only after the last compile. A
  // run that changed the INTEGER of an earlier one, or took it over, would show in the values
  // below.
  auto a = Compile({{"C.i3", text}}, {"C"}, wide);
  auto b = Compile({{"C.i3", text}}, {"C"});
  auto c = Compile({{"C.i3", text}}, {"C"}, wide);
  // 2147483648 is 2^31, one more than a 32-bit INTEGER holds but legal at 64 bits. It would be
  // accepted if the wide runs left their limit behind.
  auto d = Compile({{"C.i3", kPrelude + "  Z = 2147483648;\nEND C.\n"}}, {"C"});
  // The fourth run is left out because it has to fail; its message is checked at the end.
  for (const auto* r : {a.get(), b.get(), c.get()}) ASSERT_EQ(r->status, 0) << r->messages;
  EXPECT_EQ(a->Const("C", "X")->ord, INT64_MAX);
  EXPECT_EQ(a->Const("C", "Y")->ord, 64);
  EXPECT_EQ(b->Const("C", "X")->ord, 2147483647);
  EXPECT_EQ(b->Const("C", "Y")->ord, 32);
  EXPECT_EQ(c->Const("C", "X")->ord, INT64_MAX);
  EXPECT_NE(d->messages.find("integer literal too large"), std::string::npos)
      << "a literal past 2^31 after runs of 64 bits: " << d->messages;
}

TEST(Constants, TextsRealsSetsAndProcedures) {
  // One constant for each kind of value that is not an ordinal, all in one compile, so a single
  // unexpected error stops the whole test at the status check.
  auto c = Compile({{"C.i3", kPrelude +
                                 "  T = \"ab\" & \"c\";\n  R = 1.0 / 3.0;\n  L = FLOAT(3, LONGREAL) / 2.0D0;\n"
                                 "  S = Hue{Color.Red, Color.Blue} - Hue{Color.Red};\n"
                                 "  P = Word.Plus;\n  N: REFANY = NIL;\n  Z = Arr{'0', ..};\nEND C.\n"}},
                   {"C"});
  ASSERT_EQ(c->status, 0) << c->messages;
  EXPECT_EQ(M3::ConstEval::Text(c->Const("C", "T")), "abc");
  EXPECT_EQ(c->Const("C", "R")->kind, Kind::Real);
  // The field holds a double even for a REAL, so the expected quotient is computed in float and
  // then widened. A quotient computed in double, 0.33333333333333331, would differ from the
  // float's 0.3333333432674408.
  EXPECT_EQ(c->Const("C", "R")->real, static_cast<double>(1.0f / 3.0f));  // rounded to REAL
  EXPECT_EQ(c->Const("C", "L")->kind, Kind::LongReal);
  EXPECT_EQ(c->Const("C", "L")->real, 1.5);
  // The set has one flag for each value of Color, in order of declaration. Taking {Red} from {Red,
  // Blue} leaves Blue, hence false, false, true. The span is copied into a vector because
  // std::span has no equality operator.
  std::span<const bool> members = c->Const("C", "S")->members;
  EXPECT_EQ(std::vector<bool>(members.begin(), members.end()), (std::vector<bool>{false, false, true}));
  const M3::ConstValue* p = c->Const("C", "P");
  EXPECT_EQ(p->kind, Kind::Procedure);
  // Compares node addresses: the constant must refer to the very declaration that looking up Plus
  // in Word finds, not to a copy.
  EXPECT_EQ(p->decl, c->Decl("Word", "Plus"));
  EXPECT_EQ(c->Const("C", "N")->kind, Kind::Null);
  const M3::ConstValue* z = c->Const("C", "Z");
  EXPECT_EQ(z->kind, Kind::Array);
  // The ".." is kept as a flag beside the elements written, not expanded. Arr has 7 elements but
  // only '0' is stored, so code that reads such a value can't index the stored elements by array
  // position.
  EXPECT_TRUE(z->repeatLast);
  EXPECT_EQ(z->elements.size(), 1u);
}

TEST(Constants, ExpressionTypesAreTheResolvedNodes) {
  auto c = Compile({{"C.i3", kPrelude + "  E = Color.Blue;\n  I = 3;\n  B = TRUE;\n  H = Hue{};\nEND C.\n"}},
                   {"C"});
  ASSERT_EQ(c->status, 0) << c->messages;
  // Takes the type from the constant's value expression, since none of these constants declares
  // one. The name must be that of a constant in C, because the cast result is used without a test.
  auto typeOf = [&](const char* name) { return dyn_cast<M3::ConstDecl>(c->Decl("C", name))->value->type; };
  // These are pointer comparisons, so an equal but separately built type node would fail. Color
  // and Hue must be the nodes of their own declarations, INTEGER and BOOLEAN the standard ones.
  EXPECT_EQ(typeOf("E"), c->Type("C", "Color"));
  EXPECT_EQ(typeOf("I"), M3::StandardType(M3::Predef::Integer));
  EXPECT_EQ(typeOf("B"), M3::StandardType(M3::Predef::Boolean));
  EXPECT_EQ(typeOf("H"), c->Type("C", "Hue"));
}

TEST(Constants, DeclaredTypesAreChecked) {
  auto c = Compile({{"C.i3",
                     "INTERFACE C;\nCONST\n  A: INTEGER = \"no\";\n  B: [0 .. 9] = 10;\n  C: TEXT = 1.0;\n"
                     "  D: REAL = 1.0D0;\n  E: CHAR = 'e';\n  F: REFANY = NIL;\nEND C.\n"}},
                   {"C"});
  // Each error is placed at the value, not at the name or the declared type: in the first, the
  // quote of "no" is at column 16. E and F are legal, and the exact number of errors proves that
  // they are accepted.
  ExpectErrors(*c, {"C.i3:3:16: expected a constant of INTEGER, found TEXT",
                    "C.i3:4:17: value 10 is out of the range of a subrange",
                    "C.i3:5:13: expected a constant of TEXT, found REAL",
                    "C.i3:6:13: expected a constant of REAL, found LONGREAL"});
}

TEST(Constants, NonConstantsInConstantPlaces) {
  auto c = Compile({{"C.i3",
                     "INTERFACE C;\nVAR v: INTEGER;\nTYPE T = [0 .. v];\nCONST K = v + 1;\n"
                     "TYPE R = RECORD f := v END;\nTYPE B = BITS -1 FOR [0 .. 1];\nEND C.\n"}},
                   {"C"});
  // The variable is used as a subrange bound, in a constant's expression and as a field default,
  // and each use is reported once at the variable itself. In v + 1 the bad operand must not cause
  // a second error about the operator. The BITS case does have a constant, but a negative one.
  ExpectErrors(*c, {"C.i3:3:16: 'v' is a variable, not a constant", "C.i3:4:11: 'v' is a variable",
                    "C.i3:5:22: 'v' is a variable", "C.i3:6:15: BITS needs a non-negative integer constant"});
}

TEST(Constants, RecursiveConstantsAreOneError) {
  auto c = Compile({{"C.i3", "INTERFACE C;\nCONST A = B + 1;\nB = A;\nD = A;\nEND C.\n"}}, {"C"});
  // A needs B and B needs A, so the error is placed where the circle closes, at the A in B's
  // definition. D uses the failed A as well, yet must add no message of its own.
  ExpectErrors(*c, {"C.i3:3:5: illegal recursive declaration of 'A'"});
}

TEST(Constants, RepeatedConcatenationIsBounded) {
  std::string text = "INTERFACE C;\nCONST T0 = \"0123456789abcdef0123456789abcdef\";\n";
  // Every step doubles the length: T0 has 32 characters, T1 has 64, and T40 would have 32 * 2^40 =
  // 2^45. The source stays small while the values would outgrow memory, so the checker has to stop
  // at a limit instead of building them.
  for (int i = 1; i <= 40; ++i)
    text += "T" + std::to_string(i) + " = T" + std::to_string(i - 1) + " & T" + std::to_string(i - 1) + ";\n";
  auto c = Compile({{"C.i3", text + "END C.\n"}}, {"C"});
  // Neither the constant that first exceeds the limit nor the number of messages is fixed here, so
  // the limit can change without touching this test, as long as T40 stays beyond it.
  EXPECT_LT(c->status, 0);
  EXPECT_NE(c->messages.find("text constant too long"), std::string::npos) << c->messages;
}

}  // namespace
