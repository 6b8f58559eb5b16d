#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/DurastubError.h"
#include "emit/OutputFile.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class OutputFileTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  std::string Read(const std::string& name) const { return TestSupport::ReadFile(Path(name)); }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  TestSupport::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

TEST_F(OutputFileTest, CommitReplacesTheFileAndKeepsItsMode) {
  Put("M.m3", "old text");
  chmod(Path("M.m3").c_str(), 0640);
  {
    OutputFile::T file(Path("M.m3"));
    file.Write("MODULE M;\n");
    file.Write("END M.\n");
    file.Close();
    file.Commit();
  }
  EXPECT_EQ(Read("M.m3"), "MODULE M;\nEND M.\n");
  EXPECT_EQ(Files(), std::set<std::string>{"M.m3"});
  struct stat st;
  ASSERT_EQ(stat(Path("M.m3").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The old file gets an old time stamp, so that a rewrite would show in the
// modification time as well as in the inode.
TEST_F(OutputFileTest, OnlyAChangedTextReplacesTheFile) {
  struct Case {
    std::string old, text;
    bool replaced;
  } cases[] = {
      {"MODULE M;\nEND M.\n", "MODULE M;\nEND M.\n", false},
      {"MODULE M;\nEND N.\n", "MODULE M;\nEND M.\n", true},  // same size
      {"MODULE M;\n", "MODULE M;\nEND M.\n", true},           // a prefix
      {"MODULE M;\nEND M.\n\n", "MODULE M;\nEND M.\n", true},
      {std::string(200000, 'x') + "a", std::string(200000, 'x') + "b", true},  // past a chunk
      {std::string(200000, 'x'), std::string(200000, 'x'), false},
      // past several of the pieces that the writer thread writes
      {std::string(5000000, 'x') + "a", std::string(5000000, 'x') + "b", true},
  };
  for (const Case& c : cases) {
    Put("M.m3", c.old);
    chmod(Path("M.m3").c_str(), 0640);
    timespec old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("M.m3").c_str(), old, 0), 0);
    struct stat before, after;
    ASSERT_EQ(stat(Path("M.m3").c_str(), &before), 0);
    {
      OutputFile::T file(Path("M.m3"));
      file.Write(c.text);
      file.Close();
      file.Commit();
    }
    ASSERT_EQ(stat(Path("M.m3").c_str(), &after), 0);
    std::string name = c.text.substr(0, 20) + " over " + c.old.substr(0, 20);
    EXPECT_EQ(Read("M.m3"), c.text) << name;
    EXPECT_EQ(Files(), std::set<std::string>{"M.m3"}) << name;
    EXPECT_EQ(after.st_mode & 07777, 0640u) << name;
    EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << name;
    EXPECT_EQ(after.st_mtim.tv_sec != before.st_mtim.tv_sec, c.replaced) << name;
  }
}

TEST_F(OutputFileTest, WithoutCommitTheOldFileSurvivesAndNoTemporaryIsLeft) {
  Put("M.m3", "old text");
  {
    OutputFile::T file(Path("M.m3"));
    file.Write("partial");
    EXPECT_EQ(Files().size(), 2u) << "the text goes to a temporary file beside the target";
  }
  EXPECT_EQ(Read("M.m3"), "old text");
  EXPECT_EQ(Files(), std::set<std::string>{"M.m3"});
}

TEST_F(OutputFileTest, AMissingDirectoryIsAUserError) {
  try {
    OutputFile::T file(Path("nodir/M.m3"));
    FAIL() << "created a file in a missing directory";
  } catch (const DurastubError::E& e) {
    EXPECT_EQ(e.Message(), "cannot write " + Path("nodir/M.m3") + ": No such file or directory");
  }
}

// The outputs of a transaction are replaced together or not at all: one
// that cannot be made, or whose writes failed, leaves every target as it was.
TEST_F(OutputFileTest, ATransactionReplacesAllOrNothing) {
  Put("a.d", "old rule");
  Put("M.m3", "old module");
  {
    OutputFile::Transaction outputs;
    outputs.Add(Path("M.m3"), OutputFile::Transaction::Order::Last).Write("new module");
    outputs.Add(Path("a.d")).Write("new rule");
    EXPECT_THROW(outputs.Add(Path("nodir/f.lf")), DurastubError::E);
  }
  EXPECT_EQ(Read("M.m3"), "old module");
  EXPECT_EQ(Read("a.d"), "old rule");
  EXPECT_EQ(Files(), (std::set<std::string>{"M.m3", "a.d"}));
  {
    OutputFile::Transaction outputs;
    outputs.Add(Path("M.m3"), OutputFile::Transaction::Order::Last).Write("new module");
    outputs.Add(Path("a.d")).Write("old rule");  // unchanged: left alone
    outputs.Add(Path("f.lf")).Write("format");
    outputs.Commit();
  }
  EXPECT_EQ(Read("M.m3"), "new module");
  EXPECT_EQ(Read("a.d"), "old rule");
  EXPECT_EQ(Read("f.lf"), "format");
  EXPECT_EQ(Files(), (std::set<std::string>{"M.m3", "a.d", "f.lf"}));
}

// A link is followed to the file it names, through relative and absolute
// links and one that names no file yet; the link itself stays.
TEST_F(OutputFileTest, ALinkIsWrittenThrough) {
  fs::create_directories(dir_ / "sub");
  fs::create_symlink("sub/real.m3", dir_ / "rel.m3");
  fs::create_symlink(dir_ / "rel.m3", dir_ / "abs.m3");
  EXPECT_EQ(OutputFile::Resolved(Path("abs.m3")), Path("sub/real.m3"));
  for (const char* name : {"abs.m3", "rel.m3"}) {
    OutputFile::T file(Path(name));
    file.Write(name);
    file.Commit();
    EXPECT_EQ(Read("sub/real.m3"), name);
    EXPECT_TRUE(fs::is_symlink(dir_ / name));
  }
  fs::create_symlink("loop", dir_ / "loop");
  EXPECT_THROW(OutputFile::T file(Path("loop")), DurastubError::E);
  EXPECT_EQ(Files(), (std::set<std::string>{"abs.m3", "loop", "rel.m3", "sub"}));
}

// A file-size limit makes the writes fail the way a full disk does.
// Beyond a few MB, the writes fail in the file's writer thread.
[[noreturn]] void WriteBeyondTheLimit(const std::string& path, std::size_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{100, 100};
  setrlimit(RLIMIT_FSIZE, &limit);
  try {
    OutputFile::T file(path);
    for (std::size_t i = 0; i < bytes; i += 1000) file.Write(std::string(1000, 'x'));
    file.Commit();
  } catch (const DurastubError::E& e) {
    std::cerr << e.Message();
    std::exit(3);
  }
  std::exit(0);
}

TEST_F(OutputFileTest, AWriteFailureIsReportedAndLeavesTheOldFile) {
  for (std::size_t bytes : {100000, 5000000}) {
    Put("M.m3", "old text");
    EXPECT_EXIT(WriteBeyondTheLimit(Path("M.m3"), bytes), testing::ExitedWithCode(3),
                "cannot write .*M.m3: File too large")
        << bytes;
    EXPECT_EQ(Read("M.m3"), "old text");
    EXPECT_EQ(Files(), std::set<std::string>{"M.m3"});
  }
}

// An internal error unwinds through the file like any other failure.
TEST_F(OutputFileTest, AnInternalErrorRemovesTheTemporaryFile) {
  Put("M.m3", "old text");
  try {
    OutputFile::T file(Path("M.m3"));
    file.Write("partial");
    DurastubError::Fatal("stop");
  } catch (const Internal::Error& e) {
    EXPECT_EQ(e.Message(), "stop");
  }
  EXPECT_EQ(Files(), std::set<std::string>{"M.m3"});
  EXPECT_EQ(Read("M.m3"), "old text");
}

}  // namespace
