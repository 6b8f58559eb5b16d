/*
 * Checks the Modula-3 text that ValueProc::ToText gives for constants, mostly through tables of
 * value, type and expected string that ExpectTexts runs. Reals get a second check: the printed
 * text goes through the project's own lexer and must come back with the same value, kind and sign,
 * both for chosen limits and for random numbers. Values that do not fit their type, and reals that
 * are not finite, must end in an internal error, whose report is captured and compared. Types come
 * from the fixture helpers and values from TestHeap, so the tests release nothing themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TypeFixtures.h"
#include "frontend/Lexer.h"
#include "type/ValueProc.h"
#include "tests/support/InternalError.h"

namespace {

using namespace Fixture;

class ValueTextTest : public TypeTest {};

// One table row. The label serves only the failure message; the value and type are borrowed
// pointers.
struct TextCase {
  const char* what;
  const Value::T* value;
  const Type::T* type;
  std::string expected;
};

// EXPECT rather than ASSERT keeps the loop going, so one wrong row does not hide the results of
// later ones.
void ExpectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(ValueProc::ToText(c.value, c.type), c.expected) << c.what;
  }
}

// The type decides the spelling: ordinal 65 is VAL(65, CHAR) as a CHAR but would be a plain number
// as an INTEGER. Subranges print like their base, and their ordinals count from the base's start,
// not from the lower bound: ordinal 2 in Range(colors, 1, 2) is Blue, the third element of Colors.
TEST_F(ValueTextTest, OrdinalsPrintAsValuesOfTheirType) {
  Type::UserDefined* rgb = Enum({"Red", "Green", "Blue"});
  // A separate enumeration with the same elements, so that one table covers both the anonymous and
  // the named spelling.
  Type::UserDefined* colors = Named(Enum({"Red", "Green", "Blue"}), "Intf", "Colors");
  // The smallest INTEGER is built as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
  // The expected text uses the same trick: 16_7FFFFFFF is 2147483647, and negating it and taking
  // off 1 gives -2147483648.
  ExpectTexts({
      {"negative INTEGER", Ord(-7), Type::integer, "-7"},
      // 2147483648 is no INTEGER literal.
      {"smallest INTEGER", Ord(-2147483647 - 1), Type::integer, "-16_7FFFFFFF-1"},
      {"CARDINAL", Ord(7), Type::cardinal, "7"},
      {"TRUE", Ord(1), Type::boolean, "TRUE"},
      {"FALSE", Ord(0), Type::boolean, "FALSE"},
      {"CHAR", Ord(65), Type::char_, "VAL(65, CHAR)"},
      {"no type prints as CHAR", Ord(65), nullptr, "VAL(65, CHAR)"},
      // An anonymous enumeration has no name to qualify its element with.
      {"element of an anonymous enumeration", Ord(2), rgb, "VAL(2, {Red, Green, Blue})"},
      // The module sees an element only through its type's name.
      {"element of a named enumeration, qualified", Ord(0), colors, "Intf.Colors.Red"},
      {"integer subrange keeps the declared value", Ord(7), Range(Type::integer, 5, 9), "7"},
      {"negative subrange", Ord(-3), Range(Type::integer, -5, -1), "-3"},
      {"char subrange", Ord(120), Range(Type::char_, 97, 122), "VAL(120, CHAR)"},
      {"enumeration subrange", Ord(2), Range(colors, 1, 2), "Intf.Colors.Blue"},
      {"BOOLEAN subrange", Ord(1), Range(Type::boolean, 1, 1), "TRUE"},
      {"named subrange", Ord(6), Named(Range(Type::integer, 5, 9), "Intf", "Small"), "6"},
  });
}

TEST_F(ValueTextTest, OrdinalOfANonOrdinalTypeIsAnInternalError) {
  for (const Type::T* type :
       std::vector<const Type::T*>{Type::real, Type::longreal, Type::refany, Type::text,
                                   RecordOf({Field("a", Type::integer)}), RefTo(Type::integer)}) {
    // The whole report is compared, prefix included. The type's own text labels a failure, since
    // the message is the same for each of these types.
    EXPECT_EQ(TestSupport::InternalReport([&] { ValueProc::ToText(Ord(1), type); }),
              "durastub: internal error: ValueProc.ToText met an ordinal of a type that is not "
              "ordinal")
        << Type::ToText(type, true);
  }
}

// Two choices are pinned. The digits are the fewest that still identify the value in its own
// precision, so 3.14159265f prints as 3.1415927. The notation is the shorter one, with ties going
// to fixed: 100.0 and 1.0E2 both take five characters, so 100.0 stays, while 0.00001 loses to
// 1.0E-5. LONGREAL and EXTENDED carry D or X even with exponent 0, because a literal without a
// letter is a REAL.
TEST_F(ValueTextTest, RealsPrintAsShortestLiteralsOfTheirType) {
  // Taking a float here matters: 0.1f widened to double would need the digits 0.10000000149011612,
  // while as a float it is just 0.1.
  auto real = [](float v) { return TestHeap::New<Value::Float>(v); };
  auto longreal = [](double v) { return TestHeap::New<Value::LongFloat>(v); };
  auto extended = [](double v) { return TestHeap::New<Value::Extended>(v); };
  ExpectTexts({
      {"REAL 1.5", real(1.5f), Type::real, "1.5"},
      {"REAL 1.0E10", real(1.0e10f), Type::real, "1.0E10"},
      {"REAL 0.1", real(0.1f), Type::real, "0.1"},
      {"REAL 0", real(0.0f), Type::real, "0.0"},
      {"REAL -2.25", real(-2.25f), Type::real, "-2.25"},
      {"REAL 100 (tie keeps fixed)", real(100.0f), Type::real, "100.0"},
      {"REAL 0.001", real(0.001f), Type::real, "0.001"},
      {"REAL 1.0E-5", real(1.0e-5f), Type::real, "1.0E-5"},
      {"REAL 8 digits", real(3.14159265f), Type::real, "3.1415927"},
      {"REAL 123456.78", real(123456.78f), Type::real, "123456.78"},
      {"REAL largest", real(std::numeric_limits<float>::max()), Type::real, "3.4028235E38"},
      {"REAL smallest normal", real(std::numeric_limits<float>::min()), Type::real,
       "1.1754944E-38"},
      {"LONGREAL 0.1", longreal(0.1), Type::longreal, "0.1D0"},
      {"LONGREAL 1", longreal(1.0), Type::longreal, "1.0D0"},
      {"LONGREAL 2.5E-300", longreal(2.5e-300), Type::longreal, "2.5D-300"},
      {"LONGREAL 1.0E20", longreal(1.0e20), Type::longreal, "1.0D20"},
      {"LONGREAL 16 digits", longreal(3.141592653589793), Type::longreal, "3.141592653589793D0"},
      {"LONGREAL negative", longreal(-0.5), Type::longreal, "-0.5D0"},
      {"EXTENDED 1", extended(1.0), Type::extended, "1.0X0"},
      {"EXTENDED 2.5E-300", extended(2.5e-300), Type::extended, "2.5X-300"},
      {"EXTENDED 12.75", extended(12.75), Type::extended, "12.75X0"},
  });
}

// Sign, digits "." digits, then letter, optional "-" and digits.
bool IsLiteral(const std::string& text, char letter, bool exponentRequired) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // skips one leading minus sign.
  std::size_t i = text.rfind('-', 0) == 0 ? 1 : 0;
  // Moves the shared position i over a run of digits and reports whether there was at least one,
  // so that ".5" and "1." are both rejected.
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  // The end of the text is tested before the character is read, and the read itself steps over the
  // point. For "1.0D20", i goes from 0 to 1 over the digit, to 2 over the point and to 3 over the
  // fraction, leaving it at the letter.
  if (!digits() || i == text.size() || text[i++] != '.' || !digits()) return false;
  // A text that ends after its fraction passes only where the exponent is optional: "1.5" is a
  // full REAL literal but would have the wrong kind for a LONGREAL.
  if (i == text.size()) return !exponentRequired;
  if (text[i++] != letter) return false;
  if (i < text.size() && text[i] == '-') ++i;
  // The digits call must come first because it moves i; the comparison then rejects anything left
  // over after the exponent.
  return digits() && i == text.size();
}

// What our own lexer makes of a printed constant: a leading "-" is the
// unary minus of the expression, so it is applied after the literal is read.
struct ReadBack {
  // Held as a double for all three kinds; the comparison narrows it to the type under test.
  double value = 0;
  M3::RealKind kind = M3::RealKind::Real;
  std::string messages;
  // True only when the text is a single real literal followed by the end of the input, so a number
  // the lexer splits into several tokens is noticed.
  bool oneLiteral = false;
};

ReadBack Lex(const std::string& text) {
  ReadBack r;
  const bool negative = text.rfind('-', 0) == 0;
  // The stream, the sources and the symbols are declared ahead of the objects built on them, so
  // they are destroyed after them.
  std::ostringstream messages;
  M3::Sources sources;
  M3::SymbolTable symbols;
  M3::Diagnostics diags(sources, messages, 10);
  M3::Lexer lexer(sources, symbols, sources.Add("Const.i3", negative ? text.substr(1) : text), diags,
                  nullptr);
  const M3::Token literal = lexer.Next();
  // The second token is fetched only if the first is a real literal. The messages are collected
  // after this line, so a complaint about either token is included.
  r.oneLiteral = literal.kind == M3::Tok::Real && lexer.Next().kind == M3::Tok::Eof;
  // Negating, rather than subtracting from zero, turns the 0.0 read from "-0.0" into a negative
  // zero, which the sign check needs.
  r.value = negative ? -literal.realVal : literal.realVal;
  r.kind = literal.realKind;
  r.messages = messages.str();
  return r;
}

// F is the precision of the constant, deduced from the expected value: float for REAL, double for
// LONGREAL and EXTENDED.
template <class F>
void ExpectReadsBack(const Value::T* value, const Type::T* type, F expected, M3::RealKind kind) {
  const std::string text = ValueProc::ToText(value, type);
  const ReadBack r = Lex(text);
  EXPECT_TRUE(r.oneLiteral) << text;
  EXPECT_EQ(r.messages, "") << text;
  EXPECT_EQ(r.kind, kind) << text;
  // A REAL literal is compared after narrowing: 0.1 read as a double differs from 0.1f, but cast
  // to float it is the same number.
  EXPECT_EQ(static_cast<F>(r.value), expected) << text;
  // Equality cannot tell 0.0 from -0.0, so the sign is checked by itself.
  EXPECT_EQ(std::signbit(r.value), std::signbit(expected)) << text;
}

void ExpectRealReadsBack(float f) {
  ExpectReadsBack(TestHeap::New<Value::Float>(f), Type::real, f, M3::RealKind::Real);
}

// Both classes are built from the same double, so one input tests two literal letters and two
// lexer kinds.
void ExpectLongReadsBack(double d) {
  ExpectReadsBack(TestHeap::New<Value::LongFloat>(d), Type::longreal, d, M3::RealKind::LongReal);
  ExpectReadsBack(TestHeap::New<Value::Extended>(d), Type::extended, d, M3::RealKind::Extended);
}

// Every constant the module writes reads back, through our lexer, as the
// very value: at the limits of each type, at its smallest subnormal, and
// for ordinary values that need every digit.
TEST_F(ValueTextTest, RealConstantsReadBackAsTheSameValue) {
  using FL = std::numeric_limits<float>;
  using DL = std::numeric_limits<double>;
  // Besides the limits, the list holds the largest subnormal, which is the neighbour of FL::min()
  // towards zero, and 16777216, which is 2 to the 24th, the point beyond which a float skips
  // integers.
  for (float f : {FL::max(), -FL::max(), FL::min(), -FL::min(), FL::denorm_min(),
                  -FL::denorm_min(), std::nextafter(FL::min(), 0.0f), 0.0f, -0.0f, 0.1f, 1.0f / 3,
                  123456.78f, 1.0e10f, 16777216.0f, 3.14159265f, 8.589973e9f, 1.00000012f,
                  std::nextafter(1.0f, 2.0f), 7.038531e-26f}) {
    ExpectRealReadsBack(f);
  }
  // 9007199254740993 is 2 to the 53rd plus 1, which no double holds, so the constant is already
  // rounded to an even neighbour before it is printed. The last value is the double just below the
  // maximum, where one digit too few would give its neighbour.
  for (double d : {DL::max(), -DL::max(), DL::min(), -DL::min(), DL::denorm_min(),
                   -DL::denorm_min(), std::nextafter(DL::min(), 0.0), 0.0, -0.0, 0.1, 1.0 / 3,
                   2.5e-300, 1.0e20, 9007199254740993.0, 3.141592653589793,
                   std::nextafter(1.0, 2.0), 5e-324 * 3, 1.7976931348623155e308}) {
    ExpectLongReadsBack(d);
  }
  // Reading back would also accept needlessly long digits, so the exact texts are pinned at the
  // extremes.
  EXPECT_EQ(ValueProc::ToText(TestHeap::New<Value::LongFloat>(DL::max()), Type::longreal),
            "1.7976931348623157D308");
  // The smallest float is about 1.4E-45, but its neighbours are 0 and about 2.8E-45, so the single
  // digit 1 is enough to find it again. The smallest double, about 4.94E-324, likewise shortens to
  // 5.0.
  EXPECT_EQ(ValueProc::ToText(TestHeap::New<Value::Float>(FL::denorm_min()), Type::real), "1.0E-45");
  EXPECT_EQ(ValueProc::ToText(TestHeap::New<Value::Extended>(DL::denorm_min()), Type::extended),
            "5.0X-324");
}

// The same over many values of every magnitude, in the notation chosen.
TEST_F(ValueTextTest, RandomRealsReadBackAsTheSameValue) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  // The upper exponents keep products finite, as ToText refuses infinities: 10 times 1E307 is
  // 1E308, below the double limit of about 1.8E308, and 10 times 1E37 stays below the float limit
  // of about 3.4E38. The lower ones reach into the subnormals, where a product may also round to
  // zero.
  std::uniform_int_distribution<int> exponent(-320, 307);
  std::uniform_int_distribution<int> realExponent(-45, 37);
  for (int i = 0; i < 2000; ++i) {
    const double d = mantissa(random) * std::pow(10.0, exponent(random));
    const float f = static_cast<float>(mantissa(random) * std::pow(10.0, realExponent(random)));
    const std::string realText = ValueProc::ToText(TestHeap::New<Value::Float>(f), Type::real);
    const std::string longText = ValueProc::ToText(TestHeap::New<Value::LongFloat>(d), Type::longreal);
    const std::string extText = ValueProc::ToText(TestHeap::New<Value::Extended>(d), Type::extended);
    ASSERT_TRUE(IsLiteral(realText, 'E', false)) << realText;
    // This has to be an ASSERT: the replacement below indexes with the position of the D, which is
    // certain to exist only once the exponent is proven present.
    ASSERT_TRUE(IsLiteral(longText, 'D', true)) << longText;
    // Both constants hold the same double, so the EXTENDED text must equal the LONGREAL one except
    // for its letter.
    std::string expectedExt = longText;
    expectedExt[expectedExt.find('D')] = 'X';
    ASSERT_EQ(extText, expectedExt);
    ASSERT_EQ(static_cast<float>(Lex(realText).value), f) << realText;
    ASSERT_EQ(Lex(longText).value, d) << longText;
  }
}

TEST_F(ValueTextTest, NonFiniteRealsAreAnInternalError) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One case for each real class, covering both infinities and NaN. They share one message, so the
  // class of the value does not show in the report.
  const std::pair<const Value::T*, const Type::T*> cases[] = {
      {TestHeap::New<Value::Float>(static_cast<float>(inf)), Type::real},
      {TestHeap::New<Value::LongFloat>(-inf), Type::longreal},
      {TestHeap::New<Value::Extended>(nan), Type::extended},
  };
  for (const auto& [value, type] : cases)
    EXPECT_EQ(TestSupport::InternalReport([&] { ValueProc::ToText(value, type); }),
              "durastub: internal error: ValueProc.ToText met a real number that is not finite");
}

TEST_F(ValueTextTest, TextsPrintAsValidLiterals) {
  // Takes a std::string so that embedded NULs can be passed; the NUL case gives its length
  // explicitly, because construction from a plain character pointer would stop at the first zero
  // byte.
  auto txt = [](std::string s) { return TestHeap::New<Value::Txt>(std::move(s)); };
  // Characters without a short escape become a backslash and three octal digits: 0x1F is 31, or 3
  // times 8 plus 7, giving \037, and 0xE9 is 233, or 3 times 64 plus 5 times 8 plus 1, giving
  // \351. The fixed width keeps a digit that follows from being read as part of the escape.
  ExpectTexts({
      {"empty", txt(""), Type::text, "\"\""},
      {"plain", txt("Hello, world! 'x' (1+2)"), Type::text, "\"Hello, world! 'x' (1+2)\""},
      {"double quote", txt("say \"hi\""), Type::text, "\"say \\\"hi\\\"\""},
      {"backslash", txt("a\\b"), Type::text, "\"a\\\\b\""},
      {"line ends and tabs", txt("a\nb\tc\rd\fe"), Type::text, "\"a\\nb\\tc\\rd\\fe\""},
      {"other control characters", txt(std::string("\x01\x1f\x7f", 3)), Type::text,
       "\"\\001\\037\\177\""},
      {"NUL and high bytes", txt(std::string("\0\xe9", 2)), Type::text, "\"\\000\\351\""},
  });
}

// Flags are indexed from the first value of the set's range, not from ordinal 0. In SET OF [3..7]
// the flags at 0 and 2 stand for 3 and 5; in the range from 97 to 99 the flag at 1 is VAL(98,
// CHAR).
TEST_F(ValueTextTest, SetsPrintTheirMembersAsValuesOfTheRange) {
  Type::UserDefined* colors = Named(Enum({"Red", "Green", "Blue"}), "Intf", "Colors");
  auto set = [](std::vector<bool> members) {
    auto* s = TestHeap::New<Value::Set>();
    s->members = std::move(members);
    return s;
  };
  // 67 flags are just enough to reach index 66. A set may have fewer flags than its range has
  // values; the values without a flag are not printed.
  std::vector<bool> ab(67, false);
  ab[65] = ab[66] = true;
  ExpectTexts({
      {"enumeration", set({true, false, true}), Named(SetOf(colors), "Intf", "Colors"),
       "Intf.Colors{Intf.Colors.Red, Intf.Colors.Blue}"},
      {"empty", set({false, false, false}), Named(SetOf(colors), "Intf", "Colors"),
       "Intf.Colors{}"},
      {"integer subrange", set({true, false, true, false, false}),
       SetOf(Range(Type::integer, 3, 7)), "SET OF [3..7]{3, 5}"},
      {"enumeration subrange", set({true, true}), SetOf(Range(colors, 1, 2)),
       "SET OF [Intf.Colors.Green..Intf.Colors.Blue]{Intf.Colors.Green, Intf.Colors.Blue}"},
      {"CHAR", set(ab), SetOf(Type::char_), "SET OF CHAR{VAL(65, CHAR), VAL(66, CHAR)}"},
      {"char subrange", set({false, true}), SetOf(Range(Type::char_, 97, 99)),
       "SET OF [VAL(97, CHAR) .. VAL(99, CHAR)]{VAL(98, CHAR)}"},
      {"BOOLEAN", set({true, true}), SetOf(Type::boolean), "SET OF BOOLEAN{FALSE, TRUE}"},
      {"anonymous enumeration", set({false, true}), SetOf(Enum({"C", "D"})),
       "SET OF {C, D}{VAL(1, {C, D})}"},
  });
}

// A constructor is the type's text followed by the elements in braces, each printed by its own
// type. In the nested case the outer array is anonymous and spelled out, while its record element
// starts with the name Intf.R.
TEST_F(ValueTextTest, ArraysAndRecordsPrintTheirTypeAndElements) {
  auto array = [](std::vector<Value::T*> elements) {
    auto* a = TestHeap::New<Value::Array>();
    a->elements = std::move(elements);
    return a;
  };
  auto record = [](std::vector<Value::T*> elements) {
    auto* r = TestHeap::New<Value::Record>();
    r->elements = std::move(elements);
    return r;
  };
  Type::Array* vec = Named(ArrayOf(Range(Type::integer, 0, 1), Type::integer), "Intf", "Vec");
  Type::Record* pair = RecordOf({Field("a", Type::integer), Field("c", Type::char_)});
  Type::Record* named =
      Named(RecordOf({Field("a", Type::integer), Field("c", Type::char_)}), "Intf", "R");
  // The two blanks in "ARRAY  OF TEXT" are expected: an open array has no index type, and an
  // absent type prints as nothing between them. A record with fewer values than fields prints
  // those it has; the opposite case is an internal error.
  ExpectTexts({
      {"named, empty", array({}), vec, "Intf.Vec{}"},
      {"named", array({Ord(1), Ord(2)}), vec, "Intf.Vec{1, 2}"},
      {"anonymous type is spelled out", array({Ord(1), Ord(2)}),
       ArrayOf(Range(Type::integer, 0, 1), Type::integer), "ARRAY [0..1] OF INTEGER{1, 2}"},
      {"open array of texts", array({TestHeap::New<Value::Txt>("a\"b")}), OpenArrayOf(Type::text),
       "ARRAY  OF TEXT{\"a\\\"b\"}"},
      {"nested records", array({record({Ord(3), Ord(120)})}),
       ArrayOf(Range(Type::integer, 0, 0), named),
       "ARRAY [0..0] OF Intf.R{Intf.R{3, VAL(120, CHAR)}}"},
      {"anonymous record", record({Ord(3), Ord(120)}), pair,
       "RECORD a: INTEGER; c: CHAR END{3, VAL(120, CHAR)}"},
      {"fewer values than fields", record({Ord(3)}), named, "Intf.R{3}"},
  });
}

// The type has no influence here, not even when it is absent or not a reference type. Value::Null
// is a real object; a null value pointer is a different case and an internal error.
TEST_F(ValueTextTest, NilPrintsNilWithAnyType) {
  for (const Type::T* type :
       std::vector<const Type::T*>{nullptr, Type::refany, Type::integer, RefTo(Type::text)}) {
    EXPECT_EQ(ValueProc::ToText(TestHeap::New<Value::Null>(), type), "NIL");
  }
}

TEST_F(ValueTextTest, BrokenModelEndsTheRunWithAnInternalError) {
  auto set = TestHeap::New<Value::Set>();
  // Three flags against the two values of the subrange 1 to 2. The same set also serves the case
  // without a type.
  set->members = {true, true, true};
  // Left empty on purpose: the wrong type alone has to be enough for the error, with no element to
  // stumble over.
  auto array = TestHeap::New<Value::Array>();
  auto record = TestHeap::New<Value::Record>();
  record->elements = {Ord(1), Ord(2)};
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* message;
  };
  // The calls are wrapped in functions so that they run only inside InternalReport; building the
  // table prints nothing. Captured pointers are copied into them.
  const std::vector<Case> cases = {
      {"element past the enumeration",
       [] {
         ValueProc::ToText(Ord(3), Enum({"A", "B"}));
       },
       "ValueProc.ToText met an ordinal outside its enumeration"},
      {"BOOLEAN ordinal 2", [] { ValueProc::ToText(Ord(2), Type::boolean); },
       "ValueProc.ToText met an ordinal outside its enumeration"},
      {"array with a record type", [=] { ValueProc::ToText(array, RecordOf({})); },
       "array constant whose type is not an array type"},
      {"record with too many values",
       [=] { ValueProc::ToText(record, RecordOf({Field("a", Type::integer)})); },
       "record constant with more values than fields"},
      {"set past its subrange", [=] { ValueProc::ToText(set, SetOf(Range(Type::integer, 1, 2))); },
       "set constant with more members than its range"},
      {"set with no type", [=] { ValueProc::ToText(set, nullptr); },
       "set constant whose type is not a set type"},
      {"NIL value", [] { ValueProc::ToText(nullptr, Type::integer); }, "ValueProc.ToText met NIL"},
  };
  for (const Case& c : cases) {
    // The pattern fixes the start of the report and the text that tells the cases apart, and
    // allows anything between them.
    EXPECT_THAT(TestSupport::InternalReport(c.run),
                testing::ContainsRegex(std::string("^durastub: internal error: .*") + c.message))
        << c.what;
  }
}

}  // namespace
