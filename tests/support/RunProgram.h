// Runs a program in a working directory and collects its exit status and
// output; shared by the tests that run the built tools.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace TestSupport {

struct RunResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  int signal = 0;   // the signal that ended it, else 0
  std::string out;
  std::string err;
  double cpuSeconds = 0;  // user and system time
  long maxRssKb = 0;      // peak resident memory
};

struct RunOptions {
  std::vector<std::string> env;  // "NAME=value" sets NAME, a bare "NAME" removes it
  // Standard input and error on a pseudo-terminal, whose text comes back as
  // err (with the terminal's CR LF line ends as LF).
  bool terminal = false;
  // Seconds of real time after which the program is ended by SIGALRM (0:
  // never), so that a hanging program fails its test instead of stalling it.
  unsigned timeoutSeconds = 0;
  // A limit on the program's address space in bytes (0: none), so that
  // running out of memory can be tested.
  rlim_t addressSpaceBytes = 0;
  // A limit on the size of a file the program writes (0: none), as `ulimit -f`.
  rlim_t fileSizeBytes = 0;
  // Where standard output goes instead of a file of its own: a path (such as
  // /dev/full), or "closed" for no standard output at all.
  std::string stdoutTo = {};
};

// Standard input is empty; the output streams go to files beside workDir. A
// program without a slash is looked up in PATH. whileRunning, when given, is
// called with the child's process id while it runs (not with a terminal).
inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& workDir, const RunOptions& options = {},
                            const std::function<void(pid_t)>& whileRunning = {}) {
  std::filesystem::path base = workDir.lexically_normal();
  if (base.filename().empty()) base = base.parent_path();
  const std::filesystem::path outPath = base.string() + ".stdout";
  const std::filesystem::path errPath = base.string() + ".stderr";
  auto child = [&] {
    if (chdir(workDir.c_str()) != 0) _exit(127);
    // Whatever the test runner was started with (a background job ignores
    // SIGINT, nohup SIGHUP): the program starts with the default actions.
    for (int signo : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXFSZ,
                      SIGVTALRM, SIGPROF})
      signal(signo, SIG_DFL);
    for (const std::string& e : options.env) {
      std::size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (options.stdoutTo != "closed") {
      const std::string to = options.stdoutTo.empty() ? outPath.string() : options.stdoutTo;
      int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
    }
    if (!options.terminal) {
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      dup2(err, 2);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (options.addressSpaceBytes > 0) {
      rlimit limit{options.addressSpaceBytes, options.addressSpaceBytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    if (options.fileSizeBytes > 0) {
      rlimit limit{options.fileSizeBytes, options.fileSizeBytes};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (options.stdoutTo == "closed") close(1);  // after the other streams took their numbers
    // A signal that dumps core must not leave a core file in the test's folder.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (options.timeoutSeconds > 0) alarm(options.timeoutSeconds);  // survives the exec
    execvp(program.c_str(), argv.data());
    _exit(127);
  };
  RunResult result;
  pid_t pid;
  if (options.terminal) {
    int terminal = -1;
    pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) child();
    char buffer[4096];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] != '\r') result.err += buffer[i];
    close(terminal);
  } else {
    pid = fork();
    if (pid == 0) child();
    if (whileRunning) whileRunning(pid);
  }
  int wstatus = 0;
  struct rusage usage {};
  wait4(pid, &wstatus, 0, &usage);
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + result.signal;
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.maxRssKb = usage.ru_maxrss;
  result.out = ReadFile(outPath);
  if (!options.terminal) result.err = ReadFile(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

}  // namespace TestSupport
