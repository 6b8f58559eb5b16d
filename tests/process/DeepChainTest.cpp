// Chains of named types, each declaration naming the one before: the
// parser's nesting bound does not apply to them, so every later step must
// stay linear in the chain's length. Each chain runs at two lengths, n and
// 8n, and the costs of the two runs are compared.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RunProgram.h"
#include "base/Sanitizer.h"
#include "tests/support/TempDir.h"

namespace {

struct Chain {
  const char* name;
  // The declarations of the chain, of length n.
  std::function<std::string(int n)> decls;
  // What the update method m of T takes: "A" the chain's last type An,
  // "Last" a type Last that the declarations end with; "" when T itself is
  // declared by them.
  const char* argument;
  int status = 0;
  const char* pragma = "m";
};

void PrintTo(const Chain& c, std::ostream* os) { *os << c.name; }

std::string Lines(int n, const std::function<std::string(int i)>& line) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "  " + line(i) + "\n";
  return text;
}

std::string N(int i) { return std::to_string(i); }

const Chain kChains[] = {
    {"Records", [](int n) { return "TYPE A0 = INTEGER;\n" + Lines(n, [](int i) {
                                    return "A" + N(i) + " = RECORD f: A" + N(i - 1) + " END;"; }); },
     "A"},
    {"Arrays", [](int n) { return "TYPE A0 = INTEGER;\n" + Lines(n, [](int i) {
                                   return "A" + N(i) + " = ARRAY [0..1] OF A" + N(i - 1) + ";"; }); },
     "A", 1},
    {"OpenArrays", [](int n) { return "TYPE A0 = INTEGER;\n" + Lines(n, [](int i) {
                                       return "A" + N(i) + " = ARRAY OF A" + N(i - 1) + ";"; }); },
     "A", 1},
    {"Packed", [](int n) { return "TYPE A0 = INTEGER;\n" + Lines(n, [](int i) {
                                   return "A" + N(i) + " = BITS 32 FOR A" + N(i - 1) + ";"; }); },
     "A"},
    {"References", [](int n) { return "TYPE A0 = INTEGER;\n" + Lines(n, [](int i) {
                                       return "A" + N(i) + " = REF A" + N(i - 1) + ";"; }); },
     "A"},
    {"ObjectArgument", [](int n) { return "TYPE A0 = ROOT;\n" + Lines(n, [](int i) {
                                           return "A" + N(i) + " = A" + N(i - 1) + " OBJECT END;"; }); },
     "A"},
    {"OpaqueTypes", [](int n) { return "TYPE A0 = ROOT;\n" + Lines(n, [](int i) {
                                        return "A" + N(i) + " <: A" + N(i - 1) + ";"; }); },
     "A"},
    {"SupertypesOverridingAtEveryLevel",
     [](int n) {
       return "PROCEDURE P(self: A0; x: INTEGER);\nTYPE A0 = OBJECT METHODS m(x: INTEGER); END;\n" +
              Lines(n, [](int i) { return "A" + N(i) + " = A" + N(i - 1) + " OBJECT OVERRIDES m := P END;"; }) +
              "  T = A" + N(n) + " OBJECT END;\n";
     },
     ""},
    {"SupertypesEachWithAMethod",
     [](int n) {
       return "TYPE A0 = OBJECT METHODS m0(); END;\n" +
              Lines(n, [](int i) { return "A" + N(i) + " = A" + N(i - 1) + " OBJECT METHODS m" + N(i) + "(); END;"; }) +
              "  T = A" + N(n) + " OBJECT END;\n";
     },
     "", 0, "ANY"},
    {"ConstantsNamingConstants",
     [](int n) { return "CONST C0 = 1;\n" + Lines(n, [](int i) { return "C" + N(i) + " = C" + N(i - 1) + " + 1;"; }) +
                        "TYPE Last = [0..C" + N(n) + "];\n"; },
     "Last"},
    {"TextConstants",
     [](int n) { return "CONST C0 = \"a\";\n" + Lines(n, [](int i) { return "C" + N(i) + " = C" + N(i - 1) + " & \"a\";"; }) +
                        "TYPE Last = RECORD f: TEXT := C" + N(n) + " END;\n"; },
     "Last"},
    {"RecordConstants",
     [](int n) {
       return "TYPE R0 = INTEGER;\n" + Lines(n, [](int i) { return "R" + N(i) + " = RECORD f: R" + N(i - 1) + " END;"; }) +
              "CONST C0 = 1;\n" + Lines(n, [](int i) { return "C" + N(i) + " = R" + N(i) + "{C" + N(i - 1) + "};"; }) +
              "TYPE Last = RECORD f: R" + N(n) + " := C" + N(n) + " END;\n";
     },
     "Last"},
};

std::string Interface(const Chain& c, int n) {
  std::string text = "INTERFACE D;\n<* STABLE UPDATE METHODS " + std::string(c.pragma) + " *>\n" + c.decls(n);
  if (*c.argument != '\0') {
    if (std::string(c.argument) == "A") text += "TYPE Last = A" + N(n) + ";\n";
    text += "TYPE T = OBJECT METHODS m(x: Last); END;\n";
  }
  return text + "END D.\n";
}

TestSupport::RunResult RunOn(const std::string& source) {
  TestSupport::TempDir dir;
  dir.Write("D.i3", source);
  return TestSupport::RunProgram(DURASTUB_BINARY, {"-Object", "D", "-i", "D"}, dir.path());
}

class DeepChain : public testing::TestWithParam<Chain> {};

// The ratios include the start-up cost (large under the sanitizers), which
// only brings them down: a linear cost stays below 8, a quadratic one that
// dominates goes towards 64.
TEST_P(DeepChain, CostGrowsLinearly) {
  const int n = 5000;
  TestSupport::RunResult small = RunOn(Interface(GetParam(), n));
  TestSupport::RunResult large = RunOn(Interface(GetParam(), 8 * n));
  for (const TestSupport::RunResult* r : {&small, &large}) {
    ASSERT_EQ(r->signal, 0) << r->err;
    EXPECT_EQ(r->status, GetParam().status) << r->err;
  }
  const double cpu = (large.cpuSeconds + 1e-3) / (small.cpuSeconds + 1e-3);
  const double rss = static_cast<double>(large.maxRssKb) / static_cast<double>(small.maxRssKb);
  EXPECT_LT(cpu, 20.0) << small.cpuSeconds << " s at " << n << " levels, " << large.cpuSeconds << " s at " << 8 * n;
  EXPECT_LT(rss, 20.0) << small.maxRssKb << " KB at " << n << " levels, " << large.maxRssKb << " KB at " << 8 * n;
}

INSTANTIATE_TEST_SUITE_P(Process, DeepChain, testing::ValuesIn(kChains),
                         [](const testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

// Where the address space is too small for the stack asked for (512 MB),
// the run takes the largest it can have rather than the caller's 8 MB: a
// chain of 40,000 declarations still goes through, in the tool and in
// m3check. (Deeper than any stack to be had, the run ends with an error:
// LargeStackTest.)
TEST(DeepChainUnderALimit, TheStackIsTheLargestTheAddressSpaceAllows) {
#ifdef DURASTUB_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  TestSupport::TempDir dir;
  dir.Write("D.i3", Interface(kChains[0], 40000));
  TestSupport::RunOptions limited;
  limited.addressSpaceBytes = rlim_t{400} << 20;
  const std::pair<const char*, std::vector<std::string>> runs[] = {
      {DURASTUB_BINARY, {"-Object", "D", "-i", "D"}},
      {M3CHECK_BINARY, {"D.i3"}},
  };
  for (const auto& [program, args] : runs) {
    TestSupport::RunResult r = TestSupport::RunProgram(program, args, dir.path(), limited);
    EXPECT_EQ(r.signal, 0) << program << ": " << r.err;
    EXPECT_EQ(r.status, 0) << program << ": " << r.err;
  }
}

// Loops nest as deep as the arrays and sets of an argument, and a record is
// written field after field, so fields that share a type multiply the
// statements at every level; past either bound the run stops with an error
// instead of writing a module that grows with the square of the depth, or
// exponentially.
TEST(ArgumentBounds, LoopNestingAndStatements) {
  const std::string deep = "durastub error: Can't log an argument whose arrays and sets nest more than 2000 levels deep.\n";
  const std::string large = "durastub error: Can't log an argument that takes more than 1000000 statements to write.\n";
  auto arrays = [](const char* element) {
    return [element](int i) {
      return (i == 1 ? "A0 = " + std::string(element) + ";\n  " : std::string()) + "A" + N(i) +
             " = ARRAY [0..1] OF A" + N(i - 1) + ";";
    };
  };
  auto pairs = [](int i) { return (i == 1 ? "A0 = INTEGER;\n  " : "") + std::string("A") + N(i) + " = RECORD f, g: A" + N(i - 1) + " END;"; };
  struct Case {
    const char* what;
    std::function<std::string(int)> line;
    int levels;
    std::string err;  // empty: the module is written
  } cases[] = {
      {"arrays of INTEGER", arrays("INTEGER"), 2000, ""},
      {"arrays of INTEGER", arrays("INTEGER"), 2001, deep},
      {"arrays of a set", arrays("SET OF [0..7]"), 1999, ""},
      {"arrays of a set", arrays("SET OF [0..7]"), 2000, deep},
      {"records of two fields", pairs, 12, ""},
      {"records of two fields", pairs, 20, large},
      {"records of two fields", pairs, 1000, large},
  };
  for (const Case& c : cases) {
    TestSupport::RunResult r = RunOn("INTERFACE D;\n<* STABLE UPDATE METHODS m *>\nTYPE\n" + Lines(c.levels, c.line) +
                                     "TYPE T = OBJECT METHODS m(x: A" + N(c.levels) + "); END;\nEND D.\n");
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.levels << " levels of " << c.what << ": " << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err.substr(0, r.err.find("D.i3:")), c.err + "  in method m, formal x\n")
          << c.levels << " levels of " << c.what;
      EXPECT_NE(r.err.find(": note: 'x' is declared here\nTYPE T = OBJECT METHODS m(x: A"), std::string::npos)
          << r.err;
    }
  }
}

}  // namespace
