#include "frontend/LargeStack.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string_view>

#include "base/Sanitizer.h"
#ifdef DURASTUB_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace M3 {
namespace {

// Below this the caller's stack (8 MB on most systems) is as good, unless
// a smaller one was asked for.
constexpr std::size_t kSmallest = std::size_t{8} << 20;
// Never accessible, below the stack: a frame larger than this could step
// over it unseen.
constexpr std::size_t kGuard = std::size_t{1} << 20;
// Where the handler of the overflow runs, above the stack.
constexpr std::size_t kSignalStack = std::size_t{64} << 10;

// One run on a large stack, in the thread that asked for it; the signal
// handler reads it.
struct Run {
  const std::function<void()>* body = nullptr;
  const StackOverflow* overflow = nullptr;
  std::exception_ptr failure;
  // Faults in [guardLow, guardHigh) are the stack's overflow.
  std::uintptr_t guardLow = 0;
  std::uintptr_t guardHigh = 0;
  std::size_t stackBytes = 0;
  struct sigaction previous {};
  ucontext_t caller{};
  ucontext_t work{};
#ifdef DURASTUB_ASAN
  const void* callerBottom = nullptr;
  std::size_t callerSize = 0;
  void* fakeStack = nullptr;
#endif
};

thread_local Run* current = nullptr;

// The message with the stack's size in MB, put together without the
// library: a signal handler may not allocate.
void Report(const Run& run) {
  char line[256];
  std::size_t n = 0;
  auto add = [&](std::string_view s) {
    for (char c : s)
      if (n < sizeof line) line[n++] = c;
  };
  add(run.overflow->prefix);
  add("the input nests too deeply for the stack this run could have (");
  char digits[24];
  std::size_t d = 0;
  for (std::size_t mb = run.stackBytes >> 20; d == 0 || mb > 0; mb /= 10) digits[d++] = static_cast<char>('0' + mb % 10);
  while (d > 0) add(std::string_view(&digits[--d], 1));
  add(" MB)\n");
  for (std::size_t at = 0; at < n;) {
    const ssize_t w = write(STDERR_FILENO, line + at, n - at);
    if (w <= 0) break;
    at += static_cast<std::size_t>(w);
  }
}

void OnFault(int, siginfo_t* info, void*) {
  const Run* run = current;
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  // si_code above 0: a fault of the memory system, not a signal sent.
  if (run != nullptr && info->si_code > 0 && at >= run->guardLow && at < run->guardHigh) {
    if (run->overflow->cleanup != nullptr) run->overflow->cleanup();
    Report(*run);
    _exit(1);
  }
  // Another fault: the disposition before ours takes it when the faulting
  // instruction runs again; a signal sent is sent again.
  if (run != nullptr)
    sigaction(SIGSEGV, &run->previous, nullptr);
  else
    signal(SIGSEGV, SIG_DFL);
  if (info->si_code <= 0) raise(SIGSEGV);
}

void RunBody(Run& run) {
  try {
    (*run.body)();
  } catch (...) {
    run.failure = std::current_exception();
  }
}

void Entry() {
  Run* run = current;
#ifdef DURASTUB_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &run->callerBottom, &run->callerSize);
#endif
  RunBody(*run);
#ifdef DURASTUB_ASAN
  __sanitizer_start_switch_fiber(nullptr, run->callerBottom, run->callerSize);
#endif
}  // back to run->caller through uc_link

// The largest mapping of guard, stack and signal stack that the address
// space has room for; NIL when not even the smallest fits.
char* MapStack(std::size_t& bytes) {
  const std::size_t smallest = std::min(bytes, kSmallest);
  for (; bytes >= smallest && bytes > 0; bytes /= 2) {
    void* p = mmap(nullptr, kGuard + bytes + kSignalStack, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) continue;
    if (mprotect(p, kGuard, PROT_NONE) == 0) return static_cast<char*>(p);
    munmap(p, kGuard + bytes + kSignalStack);
  }
  return nullptr;
}

// The caller's own stack must do: its overflow is a fault just below its
// lowest address.
void GuardCallersStack(Run& run) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attr, &low, &size) == 0) {
    run.guardHigh = reinterpret_cast<std::uintptr_t>(low) + 4096;
    run.guardLow = run.guardHigh - kGuard;
    run.stackBytes = size;
  }
  pthread_attr_destroy(&attr);
}

// Catches the overflow on an alternate stack; undone when the run ends.
class FaultHandler {
 public:
  FaultHandler(Run& run, char* signalStack) : run_(run) {
    if (signalStack != nullptr) {
      stack_t alt{};
      alt.ss_sp = signalStack;
      alt.ss_size = kSignalStack;
      installedStack_ = sigaltstack(&alt, &previousStack_) == 0;
    }
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    installed_ = sigaction(SIGSEGV, &action, &run_.previous) == 0;
  }
  FaultHandler(const FaultHandler&) = delete;
  FaultHandler& operator=(const FaultHandler&) = delete;
  ~FaultHandler() {
    if (installed_) sigaction(SIGSEGV, &run_.previous, nullptr);
    if (installedStack_) sigaltstack(&previousStack_, nullptr);
  }

 private:
  Run& run_;
  stack_t previousStack_{};
  bool installedStack_ = false;
  bool installed_ = false;
};

}  // namespace

void RunOnLargeStack(const std::function<void()>& body, const StackOverflow& overflow) {
  if (current != nullptr) {
    body();
    return;
  }
  Run run;
  run.body = &body;
  run.overflow = &overflow;
  std::size_t bytes = overflow.bytes;
  char* mapping = MapStack(bytes);
  struct Reset {
    Run*& slot;
    ~Reset() { slot = nullptr; }
  } reset{current};
  current = &run;
  if (mapping == nullptr) {
    // Not even the smallest stack is to be had: the caller's runs the work,
    // with its overflow reported the same way where the handler's own
    // stack can be had.
    GuardCallersStack(run);
    void* signalStack = mmap(nullptr, kSignalStack, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    {
      FaultHandler handler(run, signalStack == MAP_FAILED ? nullptr : static_cast<char*>(signalStack));
      RunBody(run);
    }
    if (signalStack != MAP_FAILED) munmap(signalStack, kSignalStack);
  } else {
    char* stack = mapping + kGuard;
    run.guardLow = reinterpret_cast<std::uintptr_t>(mapping);
    run.guardHigh = run.guardLow + kGuard;
    run.stackBytes = bytes;
    {
      FaultHandler handler(run, stack + bytes);
      getcontext(&run.work);
      run.work.uc_stack.ss_sp = stack;
      run.work.uc_stack.ss_size = bytes;
      run.work.uc_link = &run.caller;
      makecontext(&run.work, Entry, 0);
#ifdef DURASTUB_ASAN
      __sanitizer_start_switch_fiber(&run.fakeStack, stack, bytes);
#endif
      swapcontext(&run.caller, &run.work);
#ifdef DURASTUB_ASAN
      __sanitizer_finish_switch_fiber(run.fakeStack, nullptr, nullptr);
#endif
    }
    munmap(mapping, kGuard + bytes + kSignalStack);
  }
  if (run.failure) std::rethrow_exception(run.failure);
}

}  // namespace M3
