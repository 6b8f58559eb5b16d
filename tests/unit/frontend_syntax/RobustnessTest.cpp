/*
 * Feeds extreme, cut, damaged and random texts to the parser and checks that each ends in a unit
 * or in counted errors. The tests build a text in memory, hand it to ParseText with a new Parsed,
 * and read back the unit, the error count and the printed messages. ParseText turns TooManyErrors
 * into a null unit, so damaged input may leave no unit as long as errors were counted. The texts
 * are the same on every run, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "SyntaxTestSupport.h"

namespace M3 {
namespace {

using Testing::MessageLines;
using Testing::Parsed;
using Testing::ParseText;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  // n must not be negative: the cast would make it a huge size and reserve would throw. One
  // reservation covers all copies, such as 900000 bytes for 100000 times "ARRAY OF ".
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Far deeper than any interface: one located error, the declaration left
// out, no stack overflow (the stack is the point of the test under the sanitizers).
TEST(Robustness, DeepNestingIsALocatedError) {
  constexpr int kDeep = 100000;
  struct Case {
    const char* what;
    std::string decl;
  } cases[] = {
      {"parentheses", "CONST A = " + Repeat("(", kDeep) + "1" + Repeat(")", kDeep) + ";"},
      {"ARRAY OF", "TYPE A = " + Repeat("ARRAY OF ", kDeep) + "INTEGER;"},
      {"REF", "TYPE A = " + Repeat("REF ", kDeep) + "INTEGER;"},
      {"parenthesised types", "TYPE A = " + Repeat("(", kDeep) + "INTEGER" + Repeat(")", kDeep) + ";"},
      {"NOT", "CONST A = " + Repeat("NOT ", kDeep) + "TRUE;"},
      {"unary minus", "CONST A = " + Repeat("- ", kDeep) + "1;"},
      {"a long sum", "CONST A = 1" + Repeat(" + 1", kDeep) + ";"},
      {"selectors", "CONST A = a" + Repeat(".b", kDeep) + ";"},
      {"calls", "CONST A = f" + Repeat("()", kDeep) + ";"},
      {"array dimensions", "TYPE A = ARRAY " + Repeat("[0..1], ", kDeep) + "[0..1] OF INTEGER;"},
      {"object supertypes", "TYPE A = " + Repeat("OBJECT END ", kDeep) + ";"},
      {"records", "TYPE A = " + Repeat("RECORD a: ", kDeep) + "INTEGER" + Repeat(" END", kDeep) + ";"},
      {"procedure results", "TYPE A = " + Repeat("PROCEDURE (): ", kDeep) + "INTEGER;"},
      {"constructors", "CONST A = " + Repeat("S{", kDeep) + Repeat("}", kDeep) + ";"},
      {"BITS sizes", "TYPE A = BITS " + Repeat("BITSIZE(BITS ", kDeep) + "8 FOR T;"},
  };
  for (const Case& c : cases) {
    Parsed p;
    ParseText(p, "INTERFACE T;\n" + c.decl + "\nEND T.\n");
    std::vector<std::string> lines = MessageLines(p.messages.str());
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0].rfind("T.i3:2:", 0), 0u) << c.what;
    EXPECT_NE(lines[0].find(": error: nesting too deep"), std::string::npos) << c.what;
    // The prefix "T.i3:2:" is 7 characters long, so the column starts at index 7; stoi stops at
    // the colon behind it.
    int column = std::stoi(lines[0].substr(7));
    EXPECT_GT(column, kMaxNesting / 4) << c.what;  // not at the start: at the level that was too deep
    // A null unit would mean that ParseText caught TooManyErrors; here the parser must go on to
    // the end of the unit.
    ASSERT_NE(p.unit, nullptr) << c.what;
    EXPECT_TRUE(p.unit->decls.empty()) << c.what;
  }
}

TEST(Robustness, NestingWithinTheLimitIsAccepted) {
  Parsed p;
  // 300 is fixed, not taken from kMaxNesting, so a limit too low for 300 levels fails here.
  ParseText(p, "INTERFACE T;\nCONST A = " + Repeat("(", 300) + "1" + Repeat(")", 300) +
                   ";\nTYPE B = " + Repeat("ARRAY OF ", 300) + "INTEGER;\nEND T.");
  EXPECT_EQ(p.messages.str(), "");
  EXPECT_NE(p.unit, nullptr);
}

TEST(Robustness, MegabyteIdentifier) {
  // 1 << 20 is 1048576 characters. The name also stands after END in place of T, which gives the
  // one error, while the constant must keep its full name.
  std::string name(1 << 20, 'q');
  Parsed p;
  ParseText(p, "INTERFACE T; CONST " + name + " = 1; END " + name + ".");
  std::vector<std::string> lines = MessageLines(p.messages.str());
  ASSERT_EQ(lines.size(), 1u);
  // The name shown in the message is cut short.
  EXPECT_LT(lines[0].size(), 200u);
  EXPECT_NE(lines[0].find("unit name 'T' expected after END"), std::string::npos);
  ASSERT_NE(p.unit, nullptr);
  ASSERT_EQ(p.unit->decls.size(), 1u);
  EXPECT_EQ(p.unit->decls[0]->name.sym->text.size(), name.size());
}

// A raw string, so "ledger\n" reaches the lexer with its backslash. The text must parse without a
// message, and each byte added costs two more parses of a prefix.
const char kRealistic[] = R"(<* PRAGMA STABLE *>
UNSAFE INTERFACE T;
IMPORT Rd, Thread AS Th; FROM Word IMPORT And;
<* STABLE UPDATE METHODS post, close *>
CONST Max = 16_FF * 2 - 1; Name = "ledger\n"; Ratio = 1.5D0; Bits = BITSIZE(ADDRESS);
      Init = A{0, ..}; Fst = FIRST(ARRAY [0..3] OF CHAR); Set = Colors{Color.Red..Color.Blue};
TYPE Color = {Red, Green, Blue};
  Small = BITS 8 FOR [0 .. Max];
  List = REF RECORD next: List; val: INTEGER := 0 END;
  Public <: Th.Mutex;
  T = Public BRANDED "T" OBJECT
    owner: TEXT;  <* LL = mu *>
  METHODS
    post(READONLY e: ARRAY OF Small; VAR b: LONGINT): BOOLEAN RAISES {Rd.Failure, Th.Alerted};
    close(c: Color := Color.Red) RAISES ANY;
  OVERRIDES
    post := Post;
  END;
EXCEPTION Frozen(TEXT);
VAR default: T := NIL;
PROCEDURE Post(t: T; READONLY e: ARRAY OF Small; VAR b: LONGINT): BOOLEAN;
REVEAL Rd.T <: Th.Mutex;
END T.
<* trailing *>
)";

// Every prefix of a realistic interface, and each of them with one byte
// flipped: never a crash, and a result that is a unit or an error.
TEST(Robustness, TruncatedAndDamagedInterfaces) {
  std::string full = kRealistic;
  {
    Parsed p;
    ParseText(p, full);
    ASSERT_EQ(p.messages.str(), "");
  }
  for (std::size_t n = 0; n < full.size(); ++n) {
    for (int flip : {0, 1}) {
      std::string text = full.substr(0, n);
      // The changed byte sits in the middle and moves with n: n = 10 changes index 5. n = 0 has no
      // byte to change, so the empty text is parsed twice.
      if (flip == 1 && n > 0) text[n / 2] = static_cast<char>(text[n / 2] ^ 0x5a);
      Parsed p;
      ParseText(p, text);
      EXPECT_TRUE(p.unit != nullptr || p.errors > 0) << n;
    }
  }
}

TEST(Robustness, RandomBytes) {
  // Token fragments as well as bytes, so that the parser gets past the lexer.
  const char* pieces[] = {"INTERFACE ", "T", ";", "END ", ".", "TYPE ", "CONST ", "= ", "OBJECT ", "(",
                          ")", "[", "]", "{", "}", "..", ",", "ARRAY ", "OF ", "REF ", "1", "'", "\"",
                          "(*", "*)", "<*", "*>", "\\", "\n", "\t", "\xff", ":=", "<:", "x ", "16_", "1.0E"};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits by definition. The low 8 bits are dropped because the
    // low bits of such a generator repeat after short cycles, which would show in the small
    // remainders taken below.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    std::uint32_t len = next() % 80;
    for (std::uint32_t i = 0; i < len; ++i) {
      if (next() % 4 == 0)
        text += static_cast<char>(next() % 256);
      else
        text += pieces[next() % std::size(pieces)];
    }
    Parsed p;
    ParseText(p, text);
    EXPECT_TRUE(p.unit != nullptr || p.errors > 0) << round;
  }
}

}  // namespace
}  // namespace M3
