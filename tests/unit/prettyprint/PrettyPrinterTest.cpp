// The printer's layout: a table of (width, calls, expected text), then the
// behaviour over time (Flush, streaming).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "prettyprint/PrettyPrinter.h"

namespace {

using PrettyPrinter::T;
using Calls = std::function<void(T&)>;

std::string Print(int width, const Calls& calls) {
  PrettyPrinter::StringWriter w;
  T pp(w, width);
  calls(pp);
  pp.Close();
  EXPECT_TRUE(w.Closed());
  return w.Text();
}

std::string As(int n) { return std::string(n, 'a'); }

struct LayoutCase {
  std::string what;
  int width;
  Calls calls;
  std::string expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, Lines) { EXPECT_EQ(Print(GetParam().width, GetParam().calls), GetParam().expected); }

// Each optional break form, so the boundary rows run for all three.
const std::vector<std::pair<const char*, std::function<void(T&)>>> kBreaks = {
    {"Break0", [](T& pp) { pp.Break(0, 0, true); }},
    {"Break1", [](T& pp) { pp.Break(0, 1, true); }},
    {"ListBreak", [](T& pp) { pp.ListBreak(0, true); }},
};

std::vector<LayoutCase> BoundaryCases() {
  std::vector<LayoutCase> cases;
  for (const auto& [name, brk] : kBreaks) {
    auto header = [brk = brk](int tail) {
      return [brk, tail](T& pp) {
        pp.BeginBlock(4);
        pp.PutText(As(70));
        brk(pp);
        pp.PutText(std::string(tail, 'b'));
        pp.EndBlock();
        pp.NewLine(0, false);
      };
    };
    cases.push_back({std::string(name) + "Ends75Kept", 75, header(5), As(70) + "bbbbb\n"});
    cases.push_back({std::string(name) + "Ends76Taken", 75, header(6), As(70) + "\n    bbbbbb\n"});
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<LayoutCase>& info) { return info.param.what; }

INSTANTIATE_TEST_SUITE_P(Boundary, Layout, testing::ValuesIn(BoundaryCases()), CaseName);

Calls BreakWithoutFreshLine(std::string text) {
  return [text](T& pp) {
    pp.BeginBlock(2);
    pp.PutText("ab");
    pp.NewLine(0, false);
    pp.Break(0, 1, false);
    pp.PutText(text);
    pp.EndBlock();
    pp.NewLine(0, true);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Layout,
    testing::Values(
        // The segment runs to the next break point, not just to the next text.
        LayoutCase{"SegmentRunsToNextBreak", 75,
                   [](T& pp) {
                     pp.PutText(As(66));
                     pp.Break(0, 1, true);
                     pp.PutText("bbbbb");
                     pp.PutText("ccccc");
                     pp.Break(0, 1, true);
                     pp.PutText("dd");
                     pp.NewLine(0, false);
                   },
                   As(66) + "\nbbbbbccccc" + "dd\n"},
        // The end of the break's own block ends its segment; the line may then pass the width.
        LayoutCase{"SegmentEndsWithItsBlock", 75,
                   [](T& pp) {
                     pp.BeginBlock(0);
                     pp.PutText(As(70));
                     pp.Break(0, 1, true);
                     pp.PutText("bbbbb");
                     pp.EndBlock();
                     pp.PutText("cccc");
                     pp.NewLine(0, false);
                   },
                   As(70) + "bbbbbcccc\n"},
        // A block opened after the break does not end the segment, and its
        // indentation follows from where the break put the text.
        LayoutCase{"NestedBlockAfterTakenBreak", 75,
                   [](T& pp) {
                     pp.PutText(As(70));
                     pp.Break(0, 1, true);
                     pp.BeginBlock(2);
                     pp.PutText("bbb");
                     pp.EndBlock();
                     pp.PutText("ccc");
                     pp.BeginBlock(2);
                     pp.NewLine(0, false);
                     pp.PutText("x");
                     pp.EndBlock();
                     pp.NewLine(0, false);
                   },
                   As(70) + "\nbbbccc\n        x\n"},
        LayoutCase{"NestedBlockAfterKeptBreak", 75,
                   [](T& pp) {
                     pp.PutText(As(70));
                     pp.Break(0, 1, true);
                     pp.BeginBlock(2);
                     pp.PutText("bb");
                     pp.NewLine(0, false);
                     pp.PutText("x");
                     pp.EndBlock();
                     pp.NewLine(0, false);
                   },
                   As(70) + "bb\n" + std::string(72, ' ') + "x\n"},
        // A text longer than the width is never split; the break before it is taken.
        LayoutCase{"LongTextWholeOnNewLine", 10,
                   [](T& pp) {
                     pp.PutText("ab");
                     pp.ListBreak(0, true);
                     pp.PutText("cdefghijklmn");
                     pp.NewLine(0, true);
                   },
                   "ab\ncdefghijklmn\n"},
        // A break on a line without text has nothing to break.
        LayoutCase{"BreakOnEmptyLine", 5,
                   [](T& pp) {
                     pp.Break(0, 0, true);
                     pp.PutText("abcdefgh");
                     pp.NewLine(0, true);
                   },
                   "abcdefgh\n"},
        LayoutCase{"NestedBlocksFromCurrentColumn", 75,
                   [](T& pp) {
                     pp.PutText("abc");
                     pp.BeginBlock(2);
                     pp.NewLine(0, false);
                     pp.PutText("x");
                     pp.BeginBlock(4);
                     pp.NewLine(0, false);
                     pp.PutText("y");
                     pp.EndBlock();
                     pp.NewLine(0, false);
                     pp.PutText("z");
                     pp.EndBlock();
                     pp.NewLine(0, false);
                     pp.PutText("w");
                     pp.NewLine(0, true);
                   },
                   "abc\n     x\n          y\n     z\nw\n"},
        // The line takes the innermost block open when it is begun.
        LayoutCase{"LineIndentFixedAtNewLine", 75,
                   [](T& pp) {
                     pp.BeginBlock(4);
                     pp.PutText("a");
                     pp.EndBlock();
                     pp.NewLine(0, true);
                     pp.PutText("b");
                     pp.BeginBlock(2);
                     pp.NewLine(0, true);
                     pp.EndBlock();
                     pp.PutText("c");
                     pp.NewLine(0, true);
                   },
                   "a\nb\n   c\n"},
        LayoutCase{"NegativeOffset", 75,
                   [](T& pp) {
                     pp.PutText("      LOOP");
                     pp.BeginBlock(-1);
                     pp.NewLine(0, false);
                     pp.PutText("| a");
                     pp.EndBlock();
                     pp.NewLine(0, false);
                     pp.PutText("E");
                     pp.NewLine(0, true);
                   },
                   "      LOOP\n         | a\nE\n"},
        LayoutCase{"NegativeOffsetAtColumn0", 75,
                   [](T& pp) {
                     pp.BeginBlock(-1);
                     pp.NewLine(0, false);
                     pp.PutText("a");
                     pp.EndBlock();
                     pp.NewLine(0, true);
                   },
                   "\na\n"},
        // After a newline character the text goes on at column 0, inside a block too;
        // the block's indentation returns with the next NewLine.
        LayoutCase{"NewlineCharacterInText", 75,
                   [](T& pp) {
                     pp.PutText("ab");
                     pp.BeginBlock(2);
                     pp.PutText("c\nd\n");
                     pp.PutText("e");
                     pp.NewLine(0, false);
                     pp.PutText("f");
                     pp.EndBlock();
                     pp.NewLine(0, true);
                   },
                   "abc\nd\ne\n    f\n"},
        LayoutCase{"NewlineCharacterEndsSegment", 75,
                   [](T& pp) {
                     pp.PutText(As(70));
                     pp.Break(0, 1, true);
                     pp.PutText("bbbbb\n" + std::string(20, 'c'));
                     pp.NewLine(0, true);
                   },
                   As(70) + "bbbbb\n" + std::string(20, 'c') + "\n"},
        LayoutCase{"FreshLineNoOps", 75,
                   [](T& pp) {
                     pp.NewLine(0, true);
                     pp.PutText("a");
                     pp.NewLine(0, true);
                     pp.NewLine(0, true);
                     pp.PutText("b\n");
                     pp.NewLine(0, true);
                     pp.PutText("c");
                     pp.NewLine(0, true);
                   },
                   "a\nb\nc\n"},
        // The empty line gets no indentation blanks; texts keep their own blanks.
        LayoutCase{"TwoForcedNewLinesLeaveOneEmptyLine", 75,
                   [](T& pp) {
                     pp.PutText("TYPE ");
                     pp.BeginBlock(4);
                     pp.NewLine(0, false);
                     pp.NewLine(0, false);
                     pp.PutText("c ");
                     pp.EndBlock();
                     pp.NewLine(0, false);
                   },
                   "TYPE \n\n         c \n"},
        LayoutCase{"ForcedNewLineOnEmptyFirstLine", 75,
                   [](T& pp) {
                     pp.NewLine(0, false);
                     pp.PutText("a");
                   },
                   "\na"},
        // A taken break leaves the separator's blank where the text put it.
        LayoutCase{"TakenBreakAddsNoBlanks", 12,
                   [](T& pp) {
                     pp.BeginBlock(4);
                     pp.PutText("P(a; ");
                     pp.ListBreak(0, true);
                     pp.PutText("bbbbbb; ");
                     pp.ListBreak(0, true);
                     pp.PutText("c)");
                     pp.EndBlock();
                     pp.NewLine(0, true);
                   },
                   "P(a; \n    bbbbbb; \n    c)\n"},
        // Pieces lay out as their joined text would, also queued behind a
        // waiting break; numbers in decimal, the extremes included; a
        // newline in a Multiline piece ends the line.
        LayoutCase{"PiecesAsTheirJoinedText", 20,
                   [](T& pp) {
                     pp.BeginBlock(2);
                     pp.Put("x := ", std::string("VAL("), std::string_view("y"), ", ", -7, ")");
                     pp.Break(0, 1, true);
                     pp.Put("; z", 12, "_", std::int64_t{-9223372036854775807 - 1});
                     pp.Break(0, 1, true);
                     pp.Put("(", 0, PrettyPrinter::Multiline{")\n"}, "d");
                     pp.EndBlock();
                     pp.NewLine(0, true);
                   },
                   "x := VAL(y, -7)\n  ; z12_-9223372036854775808\n  (0)\nd\n"},
        // A break that need not start a fresh line, on a line without text:
        // taken, it leaves an empty line.
        LayoutCase{"BreakOnEmptyLineWithoutFreshLineTaken", 10,
                   BreakWithoutFreshLine("cdefghijkl"), "ab\n\n  cdefghijkl\n"},
        LayoutCase{"BreakOnEmptyLineWithoutFreshLineKept", 10, BreakWithoutFreshLine("cd"),
                   "ab\n  cd\n"}),
    CaseName);

// Segments far longer than a line: with a width beyond the printer's buffer
// of 128 KB, the text before a waiting break goes to the writer while its
// segment stays, and a segment longer than the buffer is held whole.
std::string Lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += As(59) + "\n";
  return text;
}

Calls LongSegment(int lines, int pieces) {
  return [lines, pieces](T& pp) {
    for (int i = 0; i < lines; ++i) {
      pp.PutText(As(59));
      pp.NewLine(0, false);
    }
    pp.PutText("x");
    pp.Break(0, 1, true);
    for (int i = 0; i < pieces; ++i) pp.PutText("bbbb");
    pp.NewLine(0, false);
  };
}

INSTANTIATE_TEST_SUITE_P(
    LongSegments, Layout,
    testing::Values(
        LayoutCase{"KeptAcrossHandOut", 100000, LongSegment(1000, 22500),
                   Lines(1000) + "x" + std::string(90000, 'b') + "\n"},
        LayoutCase{"TakenAfterHandOut", 100000, LongSegment(1000, 30000),
                   Lines(1000) + "x\n" + std::string(120000, 'b') + "\n"},
        LayoutCase{"LongerThanTheBuffer", PrettyPrinter::kNoWidth, LongSegment(1000, 50000),
                   Lines(1000) + "x" + std::string(200000, 'b') + "\n"},
        // A block opened far right indents its lines by more than the buffer holds.
        LayoutCase{"IndentationBeyondTheBuffer", 75,
                   [](T& pp) {
                     pp.PutText(As(140000));
                     pp.BeginBlock(2);
                     pp.NewLine(0, false);
                     pp.PutText("x");
                     pp.EndBlock();
                     pp.NewLine(0, false);
                   },
                   As(140000) + "\n" + std::string(140002, ' ') + "x\n"}),
    CaseName);

// Flush decides a waiting break as if its segment ended there and hands out
// the unfinished line; the printer goes on where it was.
TEST(PrettyPrinterFlush, HandsOutPendingLineAndDecidesBreak) {
  PrettyPrinter::StringWriter w;
  T pp(w, 75);
  pp.BeginBlock(2);
  pp.PutText("x");
  pp.NewLine(0, false);
  pp.PutText(As(68));
  pp.Break(0, 1, true);
  pp.PutText("bb");
  pp.Flush();
  EXPECT_EQ(w.Text(), "x\n  " + As(68) + "bb");
  pp.PutText("cccc");
  pp.EndBlock();
  pp.NewLine(0, false);
  EXPECT_FALSE(w.Closed());
  pp.Close();
  EXPECT_EQ(w.Text(), "x\n  " + As(68) + "bbcccc\n");
  EXPECT_TRUE(w.Closed());
}

class CountingWriter : public PrettyPrinter::Writer {
 public:
  void Write(std::string_view text) override {
    bytes += text.size();
    ++writes;
    for (char c : text) lines += c == '\n';
    largestWrite = std::max(largestWrite, text.size());
  }
  void Flush() override {}
  void Close() override {}
  std::size_t bytes = 0;
  std::size_t writes = 0;
  std::size_t lines = 0;
  std::size_t largestWrite = 0;
};

// The writer gets the text long before Close, in a few large writes: the
// lines waiting in the printer never amount to much more than 64 KB.
TEST(PrettyPrinterStreaming, HandsOutTextInFewLargeWritesLongBeforeClose) {
  CountingWriter w;
  T pp(w, 75);
  const int kLines = 20000;
  std::size_t put = 0, mostWaiting = 0;
  pp.BeginBlock(4);
  for (int i = 0; i < kLines; ++i) {
    const std::string name = "PROCEDURE Log_" + std::to_string(i) + "(";
    pp.PutText(name);
    pp.ListBreak(0, true);
    pp.PutText("self: T");
    pp.PutText(")");
    pp.NewLine(0, false);
    put += (i > 0 ? 4 : 0) + name.size() + 9;  // indentation, text, "self: T)\n"
    mostWaiting = std::max(mostWaiting, put - w.bytes);
  }
  pp.EndBlock();
  EXPECT_LE(mostWaiting, (std::size_t{1} << 16) + 80);
  EXPECT_GE(w.lines, static_cast<std::size_t>(kLines) / 2) << "handed out before Close";
  EXPECT_LE(w.writes, put / 60000 + 1);
  EXPECT_LE(w.largestWrite, std::size_t{1} << 17);
  pp.Close();
  EXPECT_EQ(w.lines, static_cast<std::size_t>(kLines));
  EXPECT_EQ(w.bytes, put);
}

// A break whose segment passes the width is taken at once, before the
// segment ends: a segment of any length streams through, it is not queued.
TEST(PrettyPrinterStreaming, TakesBreakAsSoonAsSegmentPassesWidth) {
  CountingWriter w;
  T pp(w, 75);
  pp.PutText(As(70));
  pp.Break(0, 1, true);
  for (int i = 0; i < 50000; ++i) pp.PutText("bbbb");
  EXPECT_GE(w.bytes, 71u + 200000u - (std::size_t{1} << 17));
  EXPECT_EQ(w.lines, 1u);
  pp.Close();
  EXPECT_EQ(w.bytes, 71u + 200000u);
}

}  // namespace
