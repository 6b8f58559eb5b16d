// The files a run writes and reads at the edges: a failed run changes no
// output, targets that are not regular files are refused before anything is
// written, links are written through, inputs that are no regular files are
// refused at once, and output that does not reach its stream fails the run.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const char* const kAcct =
    "INTERFACE Acct;\n<* STABLE UPDATE METHODS deposit *>\n"
    "TYPE T = OBJECT METHODS deposit(amount: INTEGER); END;\nEND Acct.\n";

// Acct with one more update method: another module, another log format.
const char* const kAcctGrown =
    "INTERFACE Acct;\n<* STABLE UPDATE METHODS withdraw, deposit *>\n"
    "TYPE T = OBJECT METHODS deposit(amount: INTEGER); withdraw(amount: INTEGER); END;\nEND Acct.\n";

TestSupport::RunResult Durastub(const TestSupport::TempDir& dir, std::vector<std::string> extra,
                                TestSupport::RunOptions options = {}) {
  std::vector<std::string> args = {"-Object", "Acct", "-i", "Acct"};
  args.insert(args.end(), extra.begin(), extra.end());
  // A run that waits on a pipe fails its test instead of stalling it.
  if (options.timeoutSeconds == 0) options.timeoutSeconds = 60;
  return TestSupport::RunProgram(DURASTUB_BINARY, args, dir.path(), options);
}

// Every regular file under the folder, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !e.is_symlink())
      files[fs::relative(e.path(), root).string()] = TestSupport::ReadFile(e.path());
  return files;
}

// A run of the grown interface that fails at its last output: the module,
// the dependency file and the recorded log format all stay as the first
// run left them, and no temporary file is left.
TEST(Outputs, AFailedRunLeavesEveryOutputAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"the dependency file's folder is missing",
       {"-LogFormat", "acct.lf", "-AcceptLogFormat", "-DependencyFile", "gone/A.d"}},
      {"the log format's folder is missing",
       {"-DependencyFile", "A.d", "-LogFormat", "gone/acct.lf"}},
      {"the dependency file is a directory",
       {"-LogFormat", "acct.lf", "-AcceptLogFormat", "-DependencyFile", "adir"}},
  };
  for (const Case& c : cases) {
    TestSupport::TempDir dir;
    dir.Write("Acct.i3", kAcct);
    fs::create_directories(dir.path() / "adir");
    ASSERT_EQ(Durastub(dir, {"-DependencyFile", "A.d", "-LogFormat", "acct.lf"}).status, 0) << c.name;
    dir.Write("Acct.i3", kAcctGrown);
    const std::map<std::string, std::string> before = Snapshot(dir.path());
    TestSupport::RunResult r = Durastub(dir, c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find("durastub error: cannot write "), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(Snapshot(dir.path()), before) << c.name << "\n" << r.err;
  }
}

// Run as root, replacing a device node with a regular file would break the
// system; a pipe or socket would block the run. Nodes made here stand for
// the system's: a null device is one whatever it is called.
TEST(Outputs, TargetsThatAreNoRegularFilesAreRefused) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  fs::create_directories(dir.path() / "folder");
  const bool devices = mknod((dir.path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole standard error; empty: the run succeeds
  } cases[] = {
      {{"-DependencyFile", "pipe"},
       "durastub error: cannot write the dependency file pipe: it is a named pipe, not a regular file\n"},
      {{"-DependencyFile", "folder"},
       "durastub error: cannot write the dependency file folder: it is a directory, not a regular file\n"},
      {{"-LogFormat", "pipe"},
       "durastub error: cannot write the log format file pipe: it is a named pipe, not a regular file\n"},
      {{"-ImplementationModule", "pipe"},
       "durastub error: cannot write pipe.m3: it is a named pipe, not a regular file\n"},
      {{"-OutputDir", "folder", "-ImplementationModule", "folder"},
       "durastub error: cannot write folder/folder.m3: it is a directory, not a regular file\n"},
      {{"-LogFormat", "null"},
       "durastub error: cannot write the log format file null: it is a character device, not a "
       "regular file\n"},
      {{"-DependencyFile", "null"}, ""},  // discarded
  };
  ASSERT_EQ(rename((dir.path() / "pipe").c_str(), (dir.path() / "pipe.m3").c_str()), 0);
  ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  fs::create_directories(dir.path() / "folder/folder.m3");
  for (const Case& c : cases) {
    const bool needsDevice = c.args.back() == "null";
    if (needsDevice && !devices) continue;
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    fs::remove(dir.path() / "StableAcct.m3");
    TestSupport::RunResult r = Durastub(dir, c.args);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(fs::exists(dir.path() / "StableAcct.m3"), c.err.empty()) << "written all the same";
    EXPECT_EQ(fs::status(dir.path() / "pipe").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status(dir.path() / "pipe.m3").type(), fs::file_type::fifo);
    if (devices) {
      EXPECT_EQ(fs::status(dir.path() / "null").type(), fs::file_type::character);
    }
  }
  std::set<std::string> names{"Acct.i3", "folder", "pipe", "pipe.m3", "StableAcct.m3"};
  if (devices) names.insert("null");
  EXPECT_EQ(dir.Names(), names);
}

// The dependency rule would overwrite the recorded format, or the other way
// round: two outputs naming one file, also through a link, are refused.
TEST(Outputs, TwoOutputsNamingOneFileAreRefused) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  fs::create_symlink("acct.lf", dir.path() / "link.d");
  for (const char* depfile : {"acct.lf", "./acct.lf", "link.d"}) {
    TestSupport::RunResult r = Durastub(dir, {"-LogFormat", "acct.lf", "-DependencyFile", depfile});
    EXPECT_EQ(r.status, 1) << depfile;
    EXPECT_EQ(r.err, "durastub error: the dependency file " + std::string(depfile) +
                         " and the log format file acct.lf are one file\n");
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"Acct.i3", "link.d"})) << depfile;
  }
  // Also when the module is not there yet.
  TestSupport::RunResult r = Durastub(dir, {"-DependencyFile", "./StableAcct.m3"});
  EXPECT_EQ(r.err, "durastub error: the dependency file ./StableAcct.m3 would replace the module\n");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"Acct.i3", "link.d"}));
}

// Inputs that are no regular files are refused with the reason, never read
// without end or waited on.
TEST(Outputs, InputsThatAreNoRegularFilesAreRefused) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  ASSERT_EQ(mkfifo((dir.path() / "Pipe.i3").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir.path() / "table").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir.path() / "Money.i3").c_str(), 0600), 0);
  dir.Write("Uses.i3", "INTERFACE Uses;\nIMPORT Money;\nEND Uses.\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-Object", "Acct", "-i", "Pipe.i3"},
       "error: cannot read 'Pipe.i3': it is a named pipe, not a regular file\n"
       "durastub error: errors in object declaration\n"},
      {{"-Object", "Acct", "-i", "Acct", "-T", "table"},
       "error: cannot read import table 'table': it is a named pipe, not a regular file\n"
       "durastub error: errors in object declaration\n"},
      {{"-Object", "Acct", "-i", "Acct", "Uses"},
       "Uses.i3:2:8: error: cannot read 'Money.i3': it is a named pipe, not a regular file\n"
       "IMPORT Money;\n       ^\ndurastub error: errors in object declaration\n"},
  };
  for (const Case& c : cases) {
    TestSupport::RunOptions options;
    options.timeoutSeconds = 60;
    TestSupport::RunResult r = TestSupport::RunProgram(DURASTUB_BINARY, c.args, dir.path(), options);
    EXPECT_EQ(r.status, 1) << c.args[3];
    EXPECT_EQ(r.err, c.err) << c.args[3];
  }
  TestSupport::RunOptions options;
  options.timeoutSeconds = 60;
  TestSupport::RunResult checked =
      TestSupport::RunProgram(M3CHECK_BINARY, {"Pipe.i3"}, dir.path(), options);
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err, "error: cannot read 'Pipe.i3': it is a named pipe, not a regular file\n");
}

// A link under version control stays a link: the file it names is replaced,
// in its own folder, and a link to a file not there yet creates that file.
TEST(Outputs, LinksAreWrittenThrough) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  fs::create_directories(dir.path() / "real");
  fs::create_symlink("real/StableAcct.m3", dir.path() / "StableAcct.m3");  // dangling
  fs::create_symlink("real/A.d", dir.path() / "A.d");
  fs::create_symlink("real/acct.lf", dir.path() / "acct.lf");
  ASSERT_EQ(Durastub(dir, {"-DependencyFile", "A.d", "-LogFormat", "acct.lf"}).status, 0);
  dir.Write("Acct.i3", kAcctGrown);
  TestSupport::RunResult r = Durastub(dir, {"-DependencyFile", "A.d", "-LogFormat", "acct.lf",
                                            "-AcceptLogFormat"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"StableAcct.m3", "A.d", "acct.lf"}) {
    EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "real" / name)) << name;
  }
  EXPECT_NE(TestSupport::ReadFile(dir.path() / "real/StableAcct.m3").find("Log_withdraw"),
            std::string::npos);
  EXPECT_NE(TestSupport::ReadFile(dir.path() / "real/acct.lf").find("withdraw"), std::string::npos);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"Acct.i3", "A.d", "StableAcct.m3", "acct.lf", "real"}));
  EXPECT_EQ(Snapshot(dir.path() / "real").size(), 3u) << "a temporary file was left";
}

// Output that did not reach standard output (a full disk, a closed stream)
// is an error, for the version and for a log format's description.
TEST(Outputs, AFailedWriteToStandardOutputFailsTheRun) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  for (const char* to : {"/dev/full", "closed"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-version"},
          std::vector<std::string>{"-Object", "Acct", "-i", "Acct", "-DescribeLogFormat"}}) {
      SCOPED_TRACE(std::string(to) + " " + args.back());
      TestSupport::RunOptions options;
      options.stdoutTo = to;
      TestSupport::RunResult r = TestSupport::RunProgram(DURASTUB_BINARY, args, dir.path(), options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "durastub error: cannot write the standard output\n");
    }
    TestSupport::RunOptions options;
    options.stdoutTo = to;
    TestSupport::RunResult r = TestSupport::RunProgram(M3CHECK_BINARY, {"-help"}, dir.path(), options);
    EXPECT_EQ(r.status, 1) << to;
    EXPECT_EQ(r.err, "m3check: cannot write the standard output\n") << to;
  }
}

}  // namespace
