#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <sstream>

#include "frontend/Diagnostics.h"
#include "frontend/Source.h"
#include "frontend/Units.h"
#include "tests/support/TempDir.h"

namespace M3 {
namespace {

TEST(Source, LocateAndLineText) {
  Sources sources;
  std::uint32_t f = sources.Add("a.i3", "ab\n\tcd\r\n\nlast");
  EXPECT_NE(f, 0u);
  EXPECT_EQ(sources.File(f).path, "a.i3");
  struct Case {
    std::uint32_t offset;
    int line, column;
    std::string_view text;
  } cases[] = {
      {0, 1, 1, "ab"},   {1, 1, 2, "ab"},   {2, 1, 3, "ab"},    // the line end belongs to its line
      {3, 2, 1, "\tcd"}, {4, 2, 2, "\tcd"}, {6, 2, 4, "\tcd"},  // a TAB is one column; CR LF is a line end
      {8, 3, 1, ""},     {9, 4, 1, "last"}, {13, 4, 5, "last"},  // the end of a file without line end
  };
  for (const Case& c : cases) {
    LineCol lc = sources.Locate(sources.At(f, c.offset));
    EXPECT_EQ(lc.line, c.line) << c.offset;
    EXPECT_EQ(lc.column, c.column) << c.offset;
    EXPECT_EQ(sources.LineText(sources.At(f, c.offset)), c.text) << c.offset;
  }
  EXPECT_EQ(sources.Locate(Pos{}).line, 0);
}

// The files of a compile share one range of positions: each position,
// the end of a file and the first byte of the next included, names its own
// file and place.
TEST(Source, PositionsOfSeveralFilesStayApart) {
  Sources sources;
  std::uint32_t a = sources.Add("a.i3", "x\ny");
  std::uint32_t empty = sources.Add("e.i3", "");
  std::uint32_t b = sources.Add("b.i3", "\nzz");
  struct Case {
    std::uint32_t file, offset;
    std::string_view path;
    int line, column;
  } cases[] = {
      {a, 0, "a.i3", 1, 1}, {a, 2, "a.i3", 2, 1}, {a, 3, "a.i3", 2, 2},  // 3: the end of a
      {empty, 0, "e.i3", 1, 1},
      {b, 0, "b.i3", 1, 1}, {b, 1, "b.i3", 2, 1}, {b, 3, "b.i3", 2, 3},
  };
  for (const Case& c : cases) {
    Pos pos = sources.At(c.file, c.offset);
    EXPECT_EQ(sources.FileOf(pos).path, c.path) << c.path << " " << c.offset;
    EXPECT_EQ(sources.OffsetOf(pos), c.offset) << c.path;
    EXPECT_EQ(sources.Locate(pos).line, c.line) << c.path << " " << c.offset;
    EXPECT_EQ(sources.Locate(pos).column, c.column) << c.path << " " << c.offset;
  }
  EXPECT_EQ(sources.LineText(sources.At(b, 2)), "zz");
  EXPECT_EQ(sources.LineStart(sources.At(b, 3)), sources.At(b, 1));

  // Positions are 32 bits: a text, its NUL and the files before it must fit,
  // or a reader refuses the file instead of wrapping around.
  std::uint64_t used = 1 + 4 + 1 + 4;  // no place, then each file and its NUL
  EXPECT_TRUE(sources.Fits((std::uint64_t{1} << 32) - used - 1));
  EXPECT_FALSE(sources.Fits((std::uint64_t{1} << 32) - used));
  EXPECT_FALSE(sources.Fits(std::uint64_t{1} << 33));
}

// The lexer reads the byte after the text as its end: every way a text
// comes in leaves a NUL there, with nothing else in between.
TEST(Source, ReadTextIsWholeAndEndsInANul) {
  TestSupport::TempDir dir;
  const std::string texts[] = {"", "INTERFACE A; END A.", std::string(100000, 'x') + "\n"};
  for (const std::string& written : texts) {
    SCOPED_TRACE(written.size());
    dir.Write("A.i3", written);
    SourceText text;
    std::string why;
    ASSERT_TRUE(Units::ReadFile((dir.path() / "A.i3").string(), text, why)) << why;
    Sources sources;
    const SourceFile& read = sources.File(sources.Add("A.i3", std::move(text)));
    EXPECT_EQ(read.text, written);
    EXPECT_EQ(read.text.data()[read.text.size()], '\0');
    const SourceFile& copied = sources.File(sources.Add("B.i3", std::string_view(written)));
    EXPECT_EQ(copied.text, written);
    EXPECT_EQ(copied.text.data()[copied.text.size()], '\0');
  }
  SourceText text;
  std::string why;
  EXPECT_FALSE(Units::ReadFile(dir.path().string(), text, why));
  EXPECT_EQ(why, "it is a directory");
  EXPECT_FALSE(Units::ReadFile((dir.path() / "none.i3").string(), text, why));
  EXPECT_EQ(why, "it cannot be opened");
}

// A named pipe or device is refused at once (reading one may never end), and
// so is a file beyond the size limit (made sparse here, so nothing is written).
TEST(Source, OnlyRegularFilesOfBoundedSizeAreRead) {
  TestSupport::TempDir dir;
  const std::string fifo = (dir.path() / "F.i3").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (dir.path() / "Big.i3").string();
  dir.Write("Big.i3", "");
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(Units::kMaxFileBytes + 1)), 0);
  const std::string limit = (dir.path() / "Limit.i3").string();
  dir.Write("Limit.i3", "");
  ASSERT_EQ(truncate(limit.c_str(), static_cast<off_t>(Units::kMaxFileBytes)), 0);
  struct Case {
    std::string path, why;
  } cases[] = {
      {fifo, "it is a named pipe, not a regular file"},
      {"/dev/zero", "it is a character device, not a regular file"},
      {big, "it is larger than 1024 MB, the limit for one file"},
  };
  for (const Case& c : cases) {
    SourceText text;
    std::string why;
    EXPECT_FALSE(Units::ReadFile(c.path, text, why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
}

TEST(Diagnostics, FormatWithSourceLineAndCaretThatKeepsTabs) {
  Sources sources;
  std::uint32_t f = sources.Add("d.i3", "INTERFACE D;\n\t\tCONST A = ;\nEND D.");
  std::ostringstream out;
  Diagnostics d(sources, out);
  d.Error(sources.At(f, 24), "expected expression, found ';'");
  d.Note(sources.At(f, 0), "the unit begins here");
  d.Error({}, "no file at all");
  EXPECT_EQ(out.str(),
            "d.i3:2:12: error: expected expression, found ';'\n"
            "\t\tCONST A = ;\n"
            "\t\t         ^\n"
            "d.i3:1:1: note: the unit begins here\n"
            "INTERFACE D;\n"
            "^\n"
            "error: no file at all\n");
  EXPECT_EQ(d.ErrorCount(), 2);
}

// What a message echoes of its input stays a line's width: a long line is
// cut to a window around the column, marked with "...", and control bytes
// are shown escaped, with the caret still under the column.
TEST(Diagnostics, ALongLineIsCutAroundTheColumnAndControlBytesEscaped) {
  const std::string x(1000, 'x');
  struct Case {
    const char* name;
    std::string line;
    std::uint32_t at;  // offset of the error in the line
    std::string shown, caret;
  } cases[] = {
      {"short", std::string("ab\x1b[31mc\0d", 10), 9, "ab\\x1b[31mc\\x00d", std::string(15, ' ') + "^"},
      {"at the start", x + "END", 0, std::string(160, 'x') + "...", "^"},
      {"in the middle", x + "BAD" + x, 1000, "..." + std::string(80, 'x') + "BAD" + std::string(77, 'x') + "...",
       std::string(83, ' ') + "^"},
      {"at the end", x + "END", 1003, "..." + std::string(157, 'x') + "END", std::string(163, ' ') + "^"},
      {"a tab and a DEL before", "\t\x7f" "A = ;", 6, "\t\\x7f" "A = ;", "\t" + std::string(8, ' ') + "^"},
      {"no UTF-8 sequence split", std::string(81, 'x') + "\xc3\xa9" + x, 162,
       "..." + std::string(159, 'x') + "...", std::string(82, ' ') + "^"},
  };
  for (const Case& c : cases) {
    Sources sources;
    std::uint32_t f = sources.Add("l.i3", "INTERFACE L;\n" + c.line + "\nEND L.\n");
    std::ostringstream out;
    Diagnostics d(sources, out);
    d.Error(sources.At(f, 13 + c.at), "bad");
    std::istringstream lines(out.str());
    std::string head, shown, caret;
    std::getline(lines, head);
    std::getline(lines, shown);
    std::getline(lines, caret);
    EXPECT_EQ(head, "l.i3:2:" + std::to_string(c.at + 1) + ": error: bad") << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(caret, c.caret) << c.name;
  }
  EXPECT_EQ(Quoted("a\nb"), "'a\\x0ab'");
  EXPECT_EQ(Quoted(x), "'" + x + "'");
  EXPECT_EQ(Quoted(std::string(5000, 'y')), "'" + std::string(4096, 'y') + "...'");
}

TEST(Diagnostics, OneErrorPerLineAndItsNoteDropped) {
  Sources sources;
  std::uint32_t f = sources.Add("e.i3", "line one\nline two\n");
  std::ostringstream out;
  Diagnostics d(sources, out);
  d.Error(sources.At(f, 1), "first");
  d.Error(sources.At(f, 5), "second on line one");
  d.Note(sources.At(f, 9), "note of the dropped error");
  d.Error(sources.At(f, 9), "line two");
  EXPECT_EQ(d.ErrorCount(), 2);
  std::string s = out.str();
  EXPECT_NE(s.find("e.i3:1:2: error: first"), std::string::npos);
  EXPECT_EQ(s.find("second"), std::string::npos);
  EXPECT_EQ(s.find("dropped"), std::string::npos);
  EXPECT_NE(s.find("e.i3:2:1: error: line two"), std::string::npos);
}

TEST(Diagnostics, ThrowsAfterPrintingTheLastAllowedError) {
  Sources sources;
  std::uint32_t f = sources.Add("m.i3", "a\nb\nc\n");
  std::ostringstream out;
  Diagnostics d(sources, out, 2);
  d.Error(sources.At(f, 0), "one");
  EXPECT_FALSE(d.TooMany());
  EXPECT_THROW(d.Error(sources.At(f, 2), "two"), TooManyErrors);
  EXPECT_TRUE(d.TooMany());
  EXPECT_NE(out.str().find("m.i3:2:1: error: two"), std::string::npos);
}

}  // namespace
}  // namespace M3
