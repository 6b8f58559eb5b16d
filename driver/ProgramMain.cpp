// The process: its arguments and standard streams handed to one run, and
// whether its standard error stream is a terminal that takes colour.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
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

// An interrupted or terminated run leaves no temporary file. A signal that
// the parent had ignored (nohup, a background job) stays ignored.
void RemoveTemporariesOnSignals() {
  for (int signo : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(signo, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = EndBySignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signo, &action, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RemoveTemporariesOnSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return Main::Run(args, std::cout, std::cerr, Colour::Terminal(STDERR_FILENO));
}
