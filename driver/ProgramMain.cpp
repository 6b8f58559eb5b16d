// The process: its arguments and standard streams handed to one run, and
// whether its standard error stream is a terminal that takes colour.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/Colour.h"
#include "driver/Main.h"
#include "emit/OutputFile.h"

namespace {

// SA_RESETHAND has put back the default action by the time the handler
// runs, and the signal raised again waits until it returns: the process then
// ends by the signal, with the status its parent expects.
extern "C" void EndBySignal(int signo) {
  OutputFile::RemoveTemporaries();
  raise(signo);
}

// A run ended by any signal that can be caught leaves no temporary file: a
// hangup, an interrupt or quit from the terminal, a kill, an alarm or timer
// of a wrapper, a closed pipe, a file-size limit (ulimit -f). A signal that
// the parent had ignored (nohup, a background job) stays ignored.
void RemoveTemporariesOnSignals() {
  for (int signo : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXFSZ,
                    SIGVTALRM, SIGPROF}) {
    struct sigaction old {};
    if (sigaction(signo, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = EndBySignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signo, &action, nullptr);
  }
}

// A standard stream the program was started without gets a descriptor that
// fails every write: the number is then taken, so no file the run opens
// becomes its standard output, and writes to it still fail as they should.
void HoldClosedStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (held >= 0 && held != fd) close(held);  // a lower number was free: not ours to fix
  }
}

// Output errors are errors: a version or description that did not reach
// standard output (a full disk, a closed stream) fails the run, and so does
// a diagnostic that did not reach standard error.
int Finish(int status) {
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "durastub error: cannot write the standard output\n" << std::flush;
    return 1;
  }
  std::cerr.flush();
  return std::cerr ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStreams();
  RemoveTemporariesOnSignals();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Finish(Main::Run(args, std::cout, std::cerr, Colour::Terminal(STDERR_FILENO)));
  } catch (const std::bad_alloc&) {
    // Before the run or after it: nothing of it is left to remove.
    std::cerr << "durastub error: out of memory\n" << std::flush;
    return 1;
  }
}
