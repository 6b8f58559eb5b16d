// Runs the front end over the corpus of interfaces and modules in
// tests/data/m3 (see its README): every accepted unit must compile without a
// word, every error
// case must report exactly the errors its ERROR comments announce, and
// damaged or generated input must end in errors or success, never in a
// crash or a hang.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ConstEval.h"
#include "frontend/FrontEnd.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

namespace {

const fs::path kCorpus = fs::path(DURASTUB_TEST_DATA) / "m3";

using TestSupport::ReadFile;

// Binary mode keeps bytes such as carriage returns and NULs as they are. The temporary stream is
// closed at the end of the statement, so the text is on disk before a compile that follows reads
// it.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Covers generic units too, unlike IsListedFile, since an error case may announce errors inside a
// generic that is reached only through an instance.
bool IsUnitFile(const fs::path& path) {
  return path.extension() == ".i3" || path.extension() == ".ig" || path.extension() == ".m3" ||
         path.extension() == ".mg";
}

// Files compiled by themselves: interfaces and modules; generic units are
// read through their instances.
bool IsListedFile(const fs::path& path) { return path.extension() == ".i3" || path.extension() == ".m3"; }

// Directory iteration has no fixed order, so the entries are sorted to keep the order of tests and
// damage the same on each run. The result is a finished list, which lets callers rewrite files
// while they go through it. Subfolders are listed but not entered, and a missing folder throws.
std::vector<fs::path> SortedEntries(const fs::path& dir) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(dir)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A negative status means that the compile failed, 0 that it succeeded. The messages are a copy
// and stay valid after the context is gone.
struct Outcome {
  int status = 0;
  std::string messages;
};

// Compiles one interface or module file the way the tools do, with its own folder
// as the only search directory.
Outcome CompileFile(const fs::path& file) {
  // A new context for each call, so no unit read for one file can satisfy an import of the next.
  M3::Context ctx;
  std::ostringstream errors;
  M3::CompileOptions options;
  options.interfaces = {file.string()};
  options.includeDirs = {file.parent_path().string()};
  options.errors = &errors;
  Outcome outcome;
  outcome.status = M3::Compile(ctx, options);
  outcome.messages = errors.str();
  return outcome;
}

using TestSupport::TempDir;

// "classes/ByteSrc.i3" -> "classes_ByteSrc", "lists/List.m3" ->
// "lists_List_m3": a name gtest accepts.
std::string CaseName(const fs::path& relative) {
  // The extension is dropped with stem, so List.i3 and List.m3 in one folder would get the same
  // name; the suffix added for modules keeps the names unique, as gtest demands.
  std::string name = (relative.parent_path() / relative.stem()).generic_string();
  if (relative.extension() == ".m3") name += "_m3";
  // Separators and dashes become underscores. The cast matters because std::isalnum is undefined
  // for negative values, which a plain char may hold.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// --------------------------------------------------------------- accepted

std::vector<fs::path> AcceptedInterfaces() {
  // Looks exactly one level down: each folder under accept is a group whose files may import each
  // other. A file directly in accept is not picked up. The list is built when gtest registers its
  // tests, so a new file needs no change here.
  std::vector<fs::path> files;
  for (const fs::path& folder : SortedEntries(kCorpus / "accept"))
    if (fs::is_directory(folder))
      for (const fs::path& file : SortedEntries(folder))
        if (IsListedFile(file)) files.push_back(file);
  return files;
}

class Accepted : public testing::TestWithParam<fs::path> {};

// Both checks are needed, since a warning would leave the status at 0 but put text into the
// messages.
TEST_P(Accepted, CompilesWithoutMessages) {
  Outcome outcome = CompileFile(GetParam());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages, "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, Accepted, testing::ValuesIn(AcceptedInterfaces()),
                         [](const testing::TestParamInfo<fs::path>& info) {
                           return CaseName(fs::relative(info.param, kCorpus / "accept"));
                         });

// Reading is not enough: the constants of the corpus must fold to the
// values the language gives them.
class FoldedConstants : public testing::Test {
 protected:
  // Runs before each test of the fixture, so each one compiles the file afresh. A failed ASSERT
  // here keeps the test body from running, which is why the bodies can use unit without a check.
  void SetUp() override {
    fs::path file = kCorpus / "accept" / "consts" / "Consts.i3";
    options.interfaces = {file.string()};
    options.includeDirs = {file.parent_path().string()};
    options.errors = &errors;
    ASSERT_EQ(M3::Compile(ctx, options), 0) << errors.str();
    unit = ctx.FindInterface("Consts");
    ASSERT_NE(unit, nullptr);
  }

  // Returns a usable pointer in any case, so callers can read fields without a null check. A name
  // that is missing, is not a constant or was not folded is recorded as a failure and yields an
  // empty value; the comparison after it may then fail as well.
  const M3::ConstValue* Value(const char* name) {
    // The name goes through the symbol table of the same context that read the unit, because
    // LookUp takes an interned symbol and not a string.
    const auto* decl = dyn_cast<M3::ConstDecl>(M3::LookUp(unit, ctx.symbols.Intern(name)));
    if (decl == nullptr || decl->value == nullptr || decl->value->value == nullptr) {
      ADD_FAILURE() << name << " has no value";
      static const M3::ConstValue kNone{};
      return &kNone;
    }
    return decl->value->value;
  }

  // The context must live as long as unit and the values taken from it, and options keeps a
  // pointer to errors; as members, they all last for the whole test.
  M3::Context ctx;
  M3::CompileOptions options;
  std::ostringstream errors;
  const M3::Unit* unit = nullptr;
};

// Numbers, characters, truth values and enumeration elements share the kind Ordinal and are
// compared as integers: Letter must equal the code of 'A', and Green equals 1 as its place counted
// from 0. Min32 is written with LL because the minus is applied to 2147483648, which is too large
// for a 32-bit int.
TEST_F(FoldedConstants, Ordinals) {
  struct {
    const char* name;
    std::int64_t value;
  } cases[] = {
      {"Dec", 1234567}, {"Hex", 2147483647}, {"HexMixed", 0xDEADBEE}, {"AllOnes", -1},
      {"Bin", 10}, {"Oct", 511}, {"Base3", 7}, {"Neg", -1234567}, {"Plus", 1234567},
      {"Sum", 1234066}, {"Prod", 5110}, {"Quot", -4}, {"Rem", 1}, {"Max32", 2147483647},
      {"Min32", -2147483648LL}, {"Bound", 200}, {"Yes", 1}, {"Either", 1}, {"Not", 1},
      {"RealLess", 1}, {"Tab", 9}, {"Quote", '\''}, {"Letter", 'A'}, {"NColors", 3},
      {"FirstColor", 0}, {"LastCard", 2147483647}, {"OrdBlue", 2}, {"Green", 1},
      {"Smaller", 511}, {"Abs", 42}, {"Floor", 2}, {"Ceiling", 3}, {"Trunc", -2},
      {"IntBits", 32}, {"CharBytes", 1}, {"AddrUnits", 4}, {"LetterA", 65}, {"NextLetter", 66},
      {"Digits", 10}, {"FirstLetter", 'a'}, {"Slots", 7}, {"WordBits", 32}, {"Wide", 32},
      {"HasRed", 1}, {"Subset", 1}, {"Same", 1}, {"Small", 3}, {"Mask", 255},
      {"ThirdPrime", 5}, {"OriginX", 0}, {"FarY", 4}, {"Corner", 1}, {"Off", 0}, {"NoValues", 0},
  };
  for (const auto& c : cases) {
    const M3::ConstValue* v = Value(c.name);
    EXPECT_EQ(v->kind, M3::ConstValue::Kind::Ordinal) << c.name;
    EXPECT_EQ(v->ord, c.value) << c.name;
  }
}

// Real constants are expected to be rounded to single precision even though they are compared as
// double. The double 0.01 and the float 0.01 differ by about 2e-10, far more than the four units
// in the last place EXPECT_DOUBLE_EQ allows, so R3 and Pi need the cast. The other kinds are
// compared with the double values as written: LongMix must be 6.5 - 2.5e9 = -2499999993.5.
TEST_F(FoldedConstants, RealsKeepTheirPrecision) {
  using Kind = M3::ConstValue::Kind;
  struct {
    const char* name;
    Kind kind;
    double value;
  } cases[] = {
      {"R1", Kind::Real, 1.5}, {"R2", Kind::Real, 2500.0}, {"R3", Kind::Real, static_cast<float>(0.01)},
      {"RealQuot", Kind::Real, 0.5}, {"Larger", Kind::Real, 1.5}, {"AsReal", Kind::Real, 1234567.0},
      {"Pi", Kind::Real, static_cast<float>(3.14159)}, {"L1", Kind::LongReal, 3.25},
      {"L2", Kind::LongReal, 1e10}, {"LongMix", Kind::LongReal, 6.5 - 2.5e9},
      {"AbsLong", Kind::LongReal, 2.5}, {"AsLong", Kind::LongReal, 1234567.0},
      {"Ratio", Kind::LongReal, 0.5}, {"X1", Kind::Extended, 2.0}, {"X2", Kind::Extended, 6.02e23},
  };
  for (const auto& c : cases) {
    const M3::ConstValue* v = Value(c.name);
    EXPECT_EQ(v->kind, c.kind) << c.name;
    EXPECT_DOUBLE_EQ(v->real, c.value) << c.name;
  }
}

// A set value holds one flag for each element of its base type, in order: Primary has three flags
// for three elements, while MoreWarm, over six elements, ends in two false ones. An empty set such
// as NoHue still has its full number of flags.
TEST_F(FoldedConstants, TextsSetsAndArrays) {
  EXPECT_EQ(M3::ConstEval::Text(Value("Hello")), "hello, world\n");
  EXPECT_EQ(M3::ConstEval::Text(Value("Escapes")), "\t\r\f\\\"'\033");
  EXPECT_EQ(M3::ConstEval::Text(Value("Greeting")), "hello, world\ncolors");
  struct {
    const char* name;
    std::vector<bool> members;
  } sets[] = {
      {"Primary", {true, true, true}},   {"NoHue", {false, false, false}},
      {"Union", {true, false, true}},    {"Diff", {false, true, true}},
      {"Inter", {true, false, false}},   {"SymDiff", {false, true, true}},
      {"MoreWarm", {true, true, true, true, false, false}},
      {"WarmOrCold", std::vector<bool>(6, true)}, {"Everything", std::vector<bool>(6, true)},
  };
  for (const auto& c : sets) {
    const M3::ConstValue* v = Value(c.name);
    EXPECT_EQ(v->kind, M3::ConstValue::Kind::Set) << c.name;
    // The members are copied into a vector<bool>, so the comparison does not depend on the
    // container the front end uses.
    EXPECT_EQ(std::vector<bool>(v->members.begin(), v->members.end()), c.members) << c.name;
  }
  const M3::ConstValue* primes = Value("Primes");
  // Checked before the elements are read; the loop below would make no sense for a value of
  // another kind.
  ASSERT_EQ(primes->kind, M3::ConstValue::Kind::Array);
  std::vector<std::int64_t> elements;
  for (const M3::ConstValue* e : primes->elements) elements.push_back(e->ord);
  EXPECT_EQ(elements, (std::vector<std::int64_t>{2, 3, 5, 7, 11}));
  // This flag marks an array constant whose last element stands for the remaining ones, so its
  // elements can be fewer than the array's length.
  EXPECT_TRUE(Value("Zeros")->repeatLast);
  EXPECT_EQ(Value("Mixer")->kind, M3::ConstValue::Kind::Procedure);
}

// What is known of the byte source's opaque type depends on which of the
// three interfaces is looked from.
TEST(Revelations, DependOnTheViewingInterface) {
  // Only this interface is listed. The other two are reached through imports, and the lookups
  // below rely on that.
  fs::path file = kCorpus / "accept" / "classes" / "ByteSrcFull.i3";
  M3::Context ctx;
  std::ostringstream errors;
  M3::CompileOptions options;
  options.interfaces = {file.string()};
  options.includeDirs = {file.parent_path().string()};
  options.errors = &errors;
  ASSERT_EQ(M3::Compile(ctx, options), 0) << errors.str();
  M3::Unit* pub = ctx.FindInterface("ByteSrc");
  M3::Unit* cls = ctx.FindInterface("ByteSrcClass");
  M3::Unit* full = ctx.FindInterface("ByteSrcFull");
  ASSERT_TRUE(pub != nullptr && cls != nullptr && full != nullptr);
  const auto* t = dyn_cast<M3::TypeDecl>(M3::LookUp(pub, ctx.symbols.Intern("T")));
  const auto* priv = dyn_cast<M3::TypeDecl>(M3::LookUp(cls, ctx.symbols.Intern("Private")));
  ASSERT_TRUE(t != nullptr && priv != nullptr);
  const auto* opaque = dyn_cast<M3::OpaqueType>(t->type);
  ASSERT_NE(opaque, nullptr);

  // One context and one opaque type, seen from three places. What may be assumed about the type
  // must depend on the viewer, because a revelation read for one interface is not known to the
  // others merely by being in memory.
  const M3::RevelationView fromPub(pub), fromCls(cls), fromFull(full);
  // From the public interface T is known only as a subtype of MUTEX, and its full structure is
  // unknown.
  EXPECT_EQ(M3::OpaqueSuper(fromPub, opaque), M3::StandardType(M3::Predef::Mutex));
  EXPECT_EQ(M3::FullRevelation(fromPub, opaque), nullptr);

  // From here the known supertype is the narrower Private, but the type itself is still not
  // revealed in full, so the second lookup stays null.
  EXPECT_EQ(M3::OpaqueSuper(fromCls, opaque), M3::ResolveType(priv->type));
  EXPECT_EQ(M3::FullRevelation(fromCls, opaque), nullptr);

  // Only this view gives the concrete object type. Its supertype must be Private again; both sides
  // are resolved first, since each may be written as a name.
  const auto* revealed = dyn_cast<M3::ObjectType>(M3::FullRevelation(fromFull, opaque));
  ASSERT_NE(revealed, nullptr);
  EXPECT_EQ(M3::ResolveType(revealed->super), M3::ResolveType(priv->type));
}

// ----------------------------------------------------------------- errors

// An error announced in a case file: (* ERROR "part of the message" *).
struct Expected {
  std::string file;  // name within the case
  int line = 0;
  std::string part;
  bool seen = false;
};

// Kept in the same shape as Expected: the file is reduced to its plain name, so the two can be
// compared although the messages print whole paths.
struct Reported {
  std::string file;  // as printed; empty for an error without position
  int line = 0;
  std::string message;
};

// The quoted part of an ERROR comment starting at `at` in line, if it is one.
// (Hand-parsed: the regex library draws false warnings under the sanitizers.)
std::optional<std::string> ErrorComment(std::string_view line, std::size_t at) {
  auto skipBlanks = [&] {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  };
  // Moves on only when the word is there, so a failed attempt leaves the position alone. At the
  // end of the line substr gives an empty view instead of throwing, and the comparison simply
  // fails.
  auto take = [&](std::string_view word) {
    if (line.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  };
  if (!take("(*")) return std::nullopt;
  skipBlanks();
  if (!take("ERROR")) return std::nullopt;
  skipBlanks();
  if (!take("\"")) return std::nullopt;
  // The text runs to the next quote and can't contain one, as no escapes are read. To announce a
  // message with quotes in it, choose a part between them.
  std::size_t close = line.find('"', at);
  if (close == std::string_view::npos) return std::nullopt;
  std::string part(line.substr(at, close - at));
  at = close + 1;
  skipBlanks();
  // The comment must close on the same line right after the text. Anything else, such as an
  // ordinary comment that mentions ERROR, gives nullopt and is ignored.
  if (!take("*)")) return std::nullopt;
  return part;
}

std::vector<Expected> ExpectedErrors(const fs::path& file) {
  std::vector<Expected> expected;
  std::istringstream lines(ReadFile(file));
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // One line may hold several announcements. The search goes on one character after each '(*',
    // whether or not it was an announcement, so it always advances and also finds a comment nested
    // in another.
    for (std::size_t at = line.find("(*"); at != std::string::npos; at = line.find("(*", at + 1))
      if (std::optional<std::string> part = ErrorComment(line, at))
        expected.push_back({file.filename().string(), number, *part, false});
  }
  return expected;
}

// "path:line:column: error: message" and "error: message" lines; notes,
// source lines and carets are skipped.
std::vector<Reported> ReportedErrors(const std::string& messages) {
  static const std::string kLabel = ": error: ";
  std::vector<Reported> reported;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("error: ", 0) == 0) {
      reported.push_back({"", 0, line.substr(7)});
      continue;
    }
    // Take '/tmp/A.i3:2:15: error: text'. Everything before the label is '/tmp/A.i3:2:15'; its
    // last colon precedes the column and the one before that the line, which leaves A.i3, 2 and
    // 'text'. Searching from the right keeps a colon inside the path from being taken for a
    // separator.
    std::size_t label = line.find(kLabel);
    if (label == std::string::npos) continue;
    std::string where = line.substr(0, label);
    std::size_t column = where.rfind(':');
    std::size_t row = column == std::string::npos ? column : where.rfind(':', column - 1);
    if (row == std::string::npos) continue;
    std::string number = where.substr(row + 1, column - row - 1);
    // A quoted source line may contain the label by chance. Requiring digits drops most such lines
    // and keeps std::stoi from throwing on something that is not a number.
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    reported.push_back({fs::path(where.substr(0, row)).filename().string(), std::stoi(number),
                        line.substr(label + kLabel.size())});
  }
  return reported;
}

// A case is a file errors/X.i3 or errors/X.m3, or a folder errors/<label>-X
// whose main unit is X.m3 or else X.i3, and whose other files it imports.
struct ErrorCase {
  fs::path main;
  std::vector<fs::path> files;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.main.string(); }

std::vector<ErrorCase> ErrorCases() {
  std::vector<ErrorCase> cases;
  for (const fs::path& entry : SortedEntries(kCorpus / "errors")) {
    if (fs::is_directory(entry)) {
      std::string name = entry.filename().string();
      // The unit's name is what follows the last dash: 'cycle-A' gives A. Without a dash rfind
      // returns npos, and adding 1 wraps to 0, so the whole folder name is used.
      fs::path main = entry / name.substr(name.rfind('-') + 1);
      // The module is preferred when both exist. If neither does, main names a missing .i3 file,
      // and the test reports that by its first assertion.
      ErrorCase c{fs::exists(main.string() + ".m3") ? main.string() + ".m3" : main.string() + ".i3", {}};
      for (const fs::path& file : SortedEntries(entry))
        if (IsUnitFile(file)) c.files.push_back(file);
      cases.push_back(c);
    } else if (IsListedFile(entry)) {
      cases.push_back({entry, {entry}});
    }
  }
  return cases;
}

// Lists each expected error for the failure text and marks those no report matched, so that the
// gap can be seen beside the actual messages.
std::string Describe(const std::vector<Expected>& expected) {
  std::string text;
  for (const Expected& e : expected)
    text += "  " + e.file + ":" + std::to_string(e.line) + ": \"" + e.part + "\"" +
            (e.seen ? "" : "  <- missing") + "\n";
  return text;
}

class Errors : public testing::TestWithParam<ErrorCase> {};

// Works in both directions: each report needs a matching announcement, and each announcement must
// be matched at least once. Several reports may match the same one.
TEST_P(Errors, ReportsExactlyTheAnnouncedErrors) {
  const ErrorCase& c = GetParam();
  ASSERT_TRUE(fs::exists(c.main)) << c.main;
  // Announcements are collected from all files of the case, as compiling the main unit may report
  // errors in the units it imports.
  std::vector<Expected> expected;
  for (const fs::path& file : c.files) {
    std::vector<Expected> more = ExpectedErrors(file);
    expected.insert(expected.end(), more.begin(), more.end());
  }
  // Guards against a file that was put among the error cases without a comment, for which there
  // would be nothing to look for.
  ASSERT_FALSE(expected.empty()) << "no ERROR comment in the case";

  Outcome outcome = CompileFile(c.main);
  std::vector<std::string> unexpected;
  for (const Reported& r : ReportedErrors(outcome.messages)) {
    // The first match is the one marked. Two comments on one line therefore need parts that tell
    // their errors apart, or the second would stay unmatched.
    auto match = std::find_if(expected.begin(), expected.end(), [&](const Expected& e) {
      return e.file == r.file && e.line == r.line && r.message.find(e.part) != std::string::npos;
    });
    if (match == expected.end())
      unexpected.push_back(r.file + ":" + std::to_string(r.line) + ": " + r.message);
    else
      match->seen = true;
  }
  bool allSeen = std::all_of(expected.begin(), expected.end(), [](const Expected& e) { return e.seen; });
  EXPECT_LT(outcome.status, 0);
  EXPECT_TRUE(allSeen && unexpected.empty())
      << "expected:\n" << Describe(expected) << "unexpected: " << unexpected.size() << "\n"
      << "actual messages:\n" << outcome.messages;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Errors, testing::ValuesIn(ErrorCases()),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                           return CaseName(fs::relative(info.param.main, kCorpus / "errors"));
                         });

// ----------------------------------------------------------------- damage

enum class Verdict { Accepted, Rejected, Crashed, Hung };

// Compiles in a child process so that a crash or a hang is reported with
// the input that caused it instead of ending the whole test program. The
// child's two exit codes are unusual ones: the sanitizers end a crashed
// process with status 1.
Verdict CompileIsolated(const fs::path& file, int timeoutSeconds) {
  // An exit status keeps only 8 bits, so the compile's negative result can't be passed on directly
  // and is turned into one of these two codes.
  constexpr int kAcceptedStatus = 40;
  constexpr int kRejectedStatus = 41;
  // The child starts with a copy of any text still in the buffers. Flushing first leaves nothing
  // there that could be printed twice.
  std::cout.flush();
  std::cerr.flush();
  pid_t child = fork();
  if (child == 0) {
    // Nothing handles SIGALRM here, so its default action ends the child when the time is up, and
    // the parent recognizes the signal.
    alarm(static_cast<unsigned>(timeoutSeconds));
    // With _exit the child skips the exit handlers and static destructors it inherited, which
    // belong to the parent's run.
    _exit(CompileFile(file).status < 0 ? kRejectedStatus : kAcceptedStatus);
  }
  int status = 0;
  // A failed fork or wait counts as a crash, so it can't pass unnoticed. Testing child first also
  // keeps waitpid from being called with -1, which would wait for any child.
  if (child < 0 || waitpid(child, &status, 0) != child) return Verdict::Crashed;
  // Must come before the general test below, because a timeout is also an end by signal and would
  // otherwise be called a crash.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return Verdict::Hung;
  if (!WIFEXITED(status)) return Verdict::Crashed;
  switch (WEXITSTATUS(status)) {
    case kAcceptedStatus: return Verdict::Accepted;
    case kRejectedStatus: return Verdict::Rejected;
  }
  // Any other exit code lands here, such as the 1 of a sanitizer.
  return Verdict::Crashed;
}

// The field what describes the change for failure messages, and text is the whole damaged file.
// Where mustFail is false either result is fine, since a changed byte may fall inside a comment.
struct Damage {
  std::string what;
  std::string text;
  bool mustFail;  // the unit's closing "END X." is gone or cut
};

// Truncations at evenly spread points, single bytes replaced by bytes that
// mean something to the lexer (or nothing at all), and short runs removed.
std::vector<Damage> Damages(const std::string& text, const std::string& name, unsigned seed) {
  // Gives 24 truncations and, for a text that is not empty, 24 replacements and 24 removals: 72
  // variants for one file.
  constexpr int kEach = 24;
  // The s suffix is needed because of the NUL in the middle: a string built from the bare literal
  // would stop there and lose the bytes after it.
  static const std::string kBytes = "(*)<>\"'.;:=_ \t\r\n09AZaz{}[]^#\0\x7f\x80\xff"s;
  // The last match is taken, as the same words may appear earlier in a comment. Adding the name's
  // length and 4 for 'END ' moves end to the closing period: for 'END A.' starting at 100 it
  // becomes 105. A text cut at or before that place has lost the period and must be refused.
  std::size_t end = text.rfind("END " + name + ".");
  if (end != std::string::npos) end += name.size() + 4;
  // The standard fixes the sequence of mt19937, so one seed gives the same damage on each run and
  // a failure can be repeated.
  std::mt19937 random(seed);
  std::vector<Damage> damages;
  for (int i = 0; i < kEach; ++i) {
    // For a text of 240 bytes the cuts fall at 0, 10, 20 and so on up to 230. The first leaves an
    // empty file, and the whole text is never among them as long as there is any.
    std::size_t at = text.size() * static_cast<std::size_t>(i) / kEach;
    damages.push_back({"truncated at " + std::to_string(at), text.substr(0, at),
                       end != std::string::npos && at <= end});
  }
  // An empty text is left out, because the remainder by its size would divide by zero.
  for (int i = 0; i < kEach && !text.empty(); ++i) {
    std::size_t at = random() % text.size();
    std::string flipped = text;
    flipped[at] = kBytes[random() % kBytes.size()];
    damages.push_back({"byte " + std::to_string(at) + " replaced", flipped, false});
    // Between 1 and 8 bytes; erase stops at the end of the text if fewer are left.
    std::size_t length = 1 + random() % 8;
    damages.push_back({std::to_string(length) + " bytes removed at " + std::to_string(at),
                       std::string(text).erase(at, length), false});
  }
  return damages;
}

// The unit to compile when `file` is damaged: the file itself, or for a
// generic one of its instances in the same folder.
fs::path Probe(const fs::path& file) {
  if (IsListedFile(file)) return file;
  // Blanks are taken out of each candidate before the search, so 'INTERFACE I = G(A)' becomes
  // 'INTERFACEI=G(A)' and contains '=G('. The signs on both sides keep G from matching a longer
  // name that merely ends or begins with it.
  std::string instance = "=" + file.stem().string() + "(";
  // A generic module is instantiated by a module and a generic interface by an interface, so only
  // files of that one kind are searched.
  const char* listed = file.extension() == ".mg" ? ".m3" : ".i3";
  for (const fs::path& other : SortedEntries(file.parent_path())) {
    if (other.extension() != listed) continue;
    std::string text = ReadFile(other);
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }), text.end());
    if (text.find(instance) != std::string::npos) return other;
  }
  // No instance in this folder: the empty path tells the caller to skip the file, since there is
  // nothing to compile it through.
  return {};
}

TEST(Damaged, AcceptedUnitsEndInErrorsOrSuccess) {
  constexpr int kTimeoutSeconds = 20;
  Clock::time_point start = Clock::now();
  int accepted = 0;
  int rejected = 0;
  TempDir scratch;
  for (const fs::path& folder : SortedEntries(kCorpus / "accept")) {
    fs::path copy = scratch.path() / folder.filename();
    fs::copy(folder, copy);
    for (const fs::path& original : SortedEntries(copy)) {
      fs::path probe = Probe(original);
      if (probe.empty()) continue;
      std::string text = ReadFile(original);
      unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(original.filename().string()));
      for (const Damage& damage : Damages(text, original.stem().string(), seed)) {
        WriteFile(original, damage.text);
        Verdict verdict = CompileIsolated(probe, kTimeoutSeconds);
        if (verdict == Verdict::Crashed || verdict == Verdict::Hung) {
          fs::path kept = fs::temp_directory_path() / ("durastub-damaged-" + std::to_string(accepted + rejected) +
                                                       "-" + original.filename().string());
          WriteFile(kept, damage.text);
          ADD_FAILURE() << original.filename() << " " << damage.what << ": "
                        << (verdict == Verdict::Hung ? "hung" : "crashed") << "; the input is kept in "
                        << kept;
        }
        EXPECT_FALSE(damage.mustFail && verdict == Verdict::Accepted)
            << original.filename() << " " << damage.what << " was accepted";
        (verdict == Verdict::Accepted ? accepted : rejected) += 1;
      }
      WriteFile(original, text);
    }
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
  std::cout << accepted + rejected << " damaged variants: " << rejected << " rejected, " << accepted
            << " accepted, in " << elapsed.count() << " s\n";
  EXPECT_GT(rejected, 0);
}

// Where a token may end: after a run of letters and digits, a run of blanks,
// or any other single character (inside literals and comments too, which
// cuts those as well).
std::vector<std::size_t> TokenBoundaries(const std::string& text) {
  // Three classes: letters, digits and underscores; blanks; and anything else. A cut falls
  // wherever the class changes, and before each character of the third class even if the one
  // before is alike, so ':=' is also cut in the middle. 'END M.' gives the cuts 3, 4 and 5.
  auto cls = [](unsigned char c) { return std::isalnum(c) || c == '_' ? 1 : std::isspace(c) ? 2 : 3; };
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (cls(static_cast<unsigned char>(text[i])) != cls(static_cast<unsigned char>(text[i - 1])) ||
        cls(static_cast<unsigned char>(text[i])) == 3)
      cuts.push_back(i);
  return cuts;
}

// Modules cut at every token boundary before their closing "END M.", and
// with the character after every fifth boundary dropped, end in located
// errors or success (a cut one always fails). Run in
// this process, for speed: a crash ends the program, and the input that
// caused it is left in the scratch folder named first.
TEST(Damaged, ModulesCutAtEveryToken) {
  struct Case {
    const char* group;
    const char* file;      // damaged
    const char* compiled;  // the unit compiled (an instance for a generic module)
  } cases[] = {
      {"programs", "Main.m3", "Main.m3"},
      {"lists", "Table.mg", "TextIntTbl.m3"},
      {"textproc", "Words.m3", "Words.m3"},
      {"shapes", "Drawing.m3", "Drawing.m3"},
      {"lowmod", "Bytes.m3", "Bytes.m3"},
  };
  TempDir scratch;
  // Printed before the first compile, because a crash in this process leaves no later chance to
  // say where the input is.
  std::cout << "damaged modules are written in " << scratch.path() << "\n";
  int variants = 0;
  for (const Case& k : cases) {
    fs::path copy = scratch.path() / k.group;
    fs::copy(kCorpus / "accept" / k.group, copy);
    fs::path damaged = copy / k.file;
    fs::path compiled = copy / k.compiled;
    std::string text = ReadFile(damaged);
    std::string stem = damaged.stem().string();
    std::size_t end = text.rfind("END " + stem + ".");
    // The loop below takes its upper limit from this position, so a file without its closing line
    // can't be used.
    ASSERT_NE(end, std::string::npos) << k.file;
    // A failure must also name a place in some unit; an error without a file would not help a user
    // find the damage. The message is cut to 2000 characters as there may be thousands of
    // variants.
    auto expectLocated = [&](const std::string& what, const Outcome& outcome) {
      bool located = outcome.messages.find(".m3:") != std::string::npos ||
                     outcome.messages.find(".mg:") != std::string::npos ||
                     outcome.messages.find(".i3:") != std::string::npos;
      EXPECT_TRUE(outcome.status < 0 && located) << k.file << " " << what << ":\n" << outcome.messages.substr(0, 2000);
    };
    std::vector<std::size_t> cuts = TokenBoundaries(text);
    // The limit is the position of the closing period. A cut exactly there still removes the
    // period, so each variant in this loop is incomplete and has to fail.
    for (std::size_t i = 0; i < cuts.size() && cuts[i] <= end + stem.size() + 4; ++i) {
      std::size_t at = cuts[i];
      WriteFile(damaged, text.substr(0, at));
      expectLocated("cut at " + std::to_string(at), CompileFile(compiled));
      ++variants;
      if (i % 5 != 0) continue;
      // Only the one character after the cut is missing here and the rest of the file stays. The
      // result may still be legal, for instance when one of several blanks goes, so it is checked
      // only if the compile failed.
      std::string dropped = std::string(text).erase(at, 1);
      WriteFile(damaged, dropped);
      Outcome outcome = CompileFile(compiled);
      if (outcome.status < 0) expectLocated("without byte " + std::to_string(at), outcome);
      ++variants;
    }
    WriteFile(damaged, text);
  }
  std::cout << variants << " damaged modules compiled\n";
}

// -------------------------------------------------------------- generated

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  // Reserving the full size up front avoids growing the string again and again for pieces repeated
  // many thousand times.
  text.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string Interface(const std::string& name, const std::string& body) {
  return "INTERFACE " + name + ";\n" + body + "\nEND " + name + ".\n";
}

// The file is named after the unit because a mismatch is an error of its own. A second call with
// the same name replaces the earlier file.
Outcome CompileText(const TempDir& dir, const std::string& name, const std::string& text) {
  fs::path file = dir.path() / (name + ".i3");
  WriteFile(file, text);
  return CompileFile(file);
}

constexpr int kDeep = 100000;

// Nesting the grammar builds by recursion must end in a located error,
// well before the stack does.
TEST(Generated, DeepNestingIsALocatedError) {
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"open arrays", "TYPE T = " + Repeat("ARRAY OF ", kDeep) + "INTEGER;"},
      {"references", "TYPE T = " + Repeat("REF ", kDeep) + "INTEGER;"},
      {"records", "TYPE T = " + Repeat("RECORD f: ", kDeep) + "INTEGER" + Repeat(" END", kDeep) + ";"},
      {"procedure types", "TYPE T = " + Repeat("PROCEDURE (p: ", kDeep) + "INTEGER" + Repeat(")", kDeep) + ";"},
      {"parenthesised types", "TYPE T = " + Repeat("(", kDeep) + "INTEGER" + Repeat(")", kDeep) + ";"},
      {"parentheses", "CONST C = " + Repeat("(", kDeep) + "1" + Repeat(")", kDeep) + ";"},
      {"calls", "CONST C = " + Repeat("ABS(", kDeep) + "1" + Repeat(")", kDeep) + ";"},
      {"set types", "TYPE T = " + Repeat("SET OF ", kDeep) + "BOOLEAN;"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Outcome outcome = CompileText(dir, "Deep", Interface("Deep", c.body));
    EXPECT_LT(outcome.status, 0) << c.what;
    EXPECT_NE(outcome.messages.find("Deep.i3:2:"), std::string::npos) << c.what;
    EXPECT_NE(outcome.messages.find("nesting too deep"), std::string::npos)
        << c.what << ":\n" << outcome.messages.substr(0, 2000);
  }
}

// Long chains that a parser reads in a loop may still give deep trees or
// deep chains of references for the checker; they are either read or end
// in a clear error, never in a crash.
TEST(Generated, LongChainsAreReadOrRefused) {
  // Builds the text from pieces that depend on their number, for declarations that each name the
  // next one; Repeat serves where all pieces are alike.
  auto chain = [](const std::string& head, auto piece, const std::string& tail) {
    std::string text = head;
    for (int i = 0; i < kDeep; ++i) text += piece(i);
    return text + tail;
  };
  auto number = [](int i) { return std::to_string(i); };
  // The values follow from kDeep = 100000. The sum has one more term than repeated pieces, so
  // 100001. An even number of minus signs leaves 1, and an even number of NOTs leaves TRUE, whose
  // ORD is 1. In the constant chain C100000 is 0 and each link adds 1, so C0 and C are 100000. An
  // odd kDeep would change the second and third value.
  struct Case {
    const char* what;
    std::string body;
    std::int64_t value;  // of C, when the unit is read
  } cases[] = {
      {"a long sum", "CONST C = " + Repeat("1 + ", kDeep) + "1;", kDeep + 1},
      {"unary minus", "CONST C = " + Repeat("- ", kDeep) + "1;", 1},
      {"negations", "CONST C = ORD(" + Repeat("NOT ", kDeep) + "TRUE);", 1},
      {"a long concatenation", "CONST T = " + Repeat("\"a\" & ", kDeep) + "\"a\"; C = 0;", 0},
      {"constant chain",
       chain("CONST C = C0;\n", [&](int i) { return "C" + number(i) + " = C" + number(i + 1) + " + 1;\n"; },
             "C" + number(kDeep) + " = 0;"),
       kDeep},
      {"type alias chain",
       chain("TYPE ", [&](int i) { return "T" + number(i) + " = T" + number(i + 1) + ";\n"; },
             "T" + number(kDeep) + " = [0 .. 1];\nCONST C = LAST(T0);"),
       1},
      {"object supertype chain",
       chain("TYPE ", [&](int i) { return "O" + number(i) + " = O" + number(i + 1) + " OBJECT END;\n"; },
             "O" + number(kDeep) + " = OBJECT END;\nCONST C = 2;"),
       2},
      {"object type expression chain", "TYPE O = " + Repeat("OBJECT END ", kDeep) + "OBJECT END; CONST C = 3;", 3},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Compiled here and not through CompileText, because the value of C is read from the context
    // afterwards, and CompileText drops its context on return.
    M3::Context ctx;
    std::ostringstream errors;
    fs::path file = dir.path() / "Chain.i3";
    WriteFile(file, Interface("Chain", c.body));
    M3::CompileOptions options;
    options.interfaces = {file.string()};
    options.errors = &errors;
    // How time grows with the depth is the deep-chain process test's matter.
    int status = M3::Compile(ctx, options);
    // Refusing a chain is allowed, but only with a message about depth; any other error would mean
    // that the text was misread. There is no value to check then.
    if (status < 0) {
      EXPECT_NE(errors.str().find("too deep"), std::string::npos)
          << c.what << ":\n" << errors.str().substr(0, 2000);
      continue;
    }
    const M3::Unit* unit = ctx.FindInterface("Chain");
    ASSERT_NE(unit, nullptr) << c.what;
    const auto* constant = dyn_cast<M3::ConstDecl>(M3::LookUp(unit, ctx.symbols.Intern("C")));
    ASSERT_NE(constant, nullptr) << c.what;
    ASSERT_NE(constant->value->value, nullptr) << c.what;
    EXPECT_EQ(constant->value->value->ord, c.value) << c.what;
  }
}

// Input that is not text at all, or text in pieces no interface has, ends
// in errors; nothing about it may blow up the front end.
TEST(Generated, HostileInputEndsInErrors) {
  // A fixed seed makes the noise the same on each run, so a failure can be repeated. Each draw is
  // cut down to its low byte, which lets any byte value appear.
  std::mt19937 random(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"NUL bytes", "INTERFACE Bad;\n\0\0\0TYPE T = INTEGER;\nEND Bad.\n"s, "file is not text"},
      {"bytes above 127", "INTERFACE Bad;\nTYPE T = \xff\xfe;\nEND Bad.\n", "illegal character"},
      {"random bytes", noise, ": error: file is not text"},
      {"a line of stray characters", "INTERFACE Bad;\n" + std::string(1 << 20, '!') + "\nEND Bad.\n",
       "illegal character"},
      {"a megabyte of open comments", Repeat("(*", 1 << 19), "unterminated comment"},
      {"a megabyte of semicolons", "INTERFACE Bad;\n" + std::string(1 << 20, ';') + "\nEND Bad.\n",
       "Bad.i3:2:1: error: expected declaration, found ';'"},
      {"an undeclared megabyte identifier",
       Interface("Bad", "TYPE T = " + std::string(1 << 20, 'x') + ";"), "undeclared identifier"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Outcome outcome = CompileText(dir, "Bad", c.text);
    EXPECT_LT(outcome.status, 0) << c.what;
    EXPECT_NE(outcome.messages.find(c.message), std::string::npos)
        << c.what << ":\n" << outcome.messages.substr(0, 2000);
    // The output may grow with the input but only up to four times its size, plus 4096 bytes for
    // short texts. One full message for each of a million stray characters would go far beyond
    // that.
    EXPECT_LT(outcome.messages.size(), 4 * c.text.size() + 4096) << c.what;
  }
}

TEST(Generated, MegabyteIdentifierIsAnOrdinaryName) {
  // A name of 1048576 letters, used as a declaration, as the type of C and as the argument of
  // LAST. All three must be recognized as the same name, so it may be neither cut short nor
  // refused for its length.
  std::string name(1 << 20, 'q');
  TempDir dir;
  Outcome outcome = CompileText(dir, "Long", Interface("Long", "TYPE " + name + " = [0 .. 9];\nCONST C: " + name +
                                                              " = LAST(" + name + ");"));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages, "");
}

}  // namespace
