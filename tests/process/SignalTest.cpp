// A terminating signal while the module is being written: the temporary
// file goes, an earlier module stays as it was, and the process ends by the
// signal, as its parent expects of an interrupted program.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// Enough methods that writing the module takes a good part of a second.
std::string LargeInterface() {
  std::string text = "INTERFACE D;\n<* STABLE UPDATE METHODS ANY *>\nTYPE T = OBJECT METHODS\n";
  for (int i = 0; i < 50000; ++i) text += "  m" + std::to_string(i) + "(x: INTEGER);\n";
  return text + "END;\nEND D.\n";
}

// Waits (a minute at most) until a file whose name starts with prefix is
// created in the watched folder.
bool AwaitCreation(int watch, const std::string& prefix) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, 60000) != 1) return false;
    ssize_t n = read(watch, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (char* at = buffer; at < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      if (event->len > 0 && std::string(event->name).starts_with(prefix)) return true;
      at += sizeof(inotify_event) + event->len;
    }
  }
}

TEST(Signals, RemoveTheTemporaryFileAndEndTheProcess) {
  const std::string source = LargeInterface();
  for (int signo : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXFSZ,
                    SIGVTALRM, SIGPROF}) {
    const bool both = signo == SIGINT || signo == SIGTERM;
    for (bool earlier : {false, true}) {
      if (!earlier && !both) continue;  // the two cases differ only in what stays
      SCOPED_TRACE(std::string(strsignal(signo)) + (earlier ? ", over an earlier module" : ""));
      TestSupport::TempDir dir;
      dir.Write("D.i3", source);
      if (earlier) dir.Write("StableD.m3", "(* earlier *)\n");
      int watch = inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
      bool caughtWriting = false;
      TestSupport::RunResult r = TestSupport::RunProgram(
          DURASTUB_BINARY, {"-Object", "D", "-i", "D"}, dir.path(), {}, [&](pid_t pid) {
            if (!AwaitCreation(watch, ".StableD.m3.")) return;
            // Stopped, the run cannot finish before the signal is sent.
            kill(pid, SIGSTOP);
            for (const std::string& name : dir.Names())
              if (name.starts_with(".StableD.m3.")) caughtWriting = true;
            kill(pid, signo);
            kill(pid, SIGCONT);
          });
      close(watch);
      ASSERT_TRUE(caughtWriting) << "the run ended before its temporary file was seen: " << r.err;
      EXPECT_EQ(r.signal, signo) << "status " << r.status << ": " << r.err;
      EXPECT_EQ(r.err, "");
      std::set<std::string> expected{"D.i3"};
      if (earlier) expected.insert("StableD.m3");
      EXPECT_EQ(dir.Names(), expected);
      if (earlier) {
        EXPECT_EQ(TestSupport::ReadFile(dir.path() / "StableD.m3"), "(* earlier *)\n");
      }
    }
  }
}

// A file-size limit (ulimit -f) stops the write with SIGXFSZ from the system
// itself, in whichever thread writes.
TEST(Signals, AFileSizeLimitLeavesNoTemporaryFile) {
  TestSupport::TempDir dir;
  dir.Write("D.i3", LargeInterface());
  dir.Write("StableD.m3", "(* earlier *)\n");
  TestSupport::RunOptions options;
  options.fileSizeBytes = 100000;
  TestSupport::RunResult r =
      TestSupport::RunProgram(DURASTUB_BINARY, {"-Object", "D", "-i", "D"}, dir.path(), options);
  EXPECT_EQ(r.signal, SIGXFSZ) << "status " << r.status << ": " << r.err;
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"D.i3", "StableD.m3"}));
  EXPECT_EQ(TestSupport::ReadFile(dir.path() / "StableD.m3"), "(* earlier *)\n");
}

}  // namespace
