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

// One run on a large stack; the signal handler reads it.
struct Run {
  const std::function<void()>* body = nullptr;
  const StackOverflow* overflow = nullptr;
  std::exception_ptr failure;
  // Faults in [guardLow, guardHigh) are the stack's overflow.
  std::uintptr_t guardLow = 0;
  std::uintptr_t guardHigh = 0;
  std::size_t stackBytes = 0;
  struct sigaction previous {};
  char* signalStack = nullptr;
  ucontext_t caller{};
  ucontext_t work{};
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

// Runs the work on the caller's own stack, with its overflow reported the
// same way where the handler's stack can be had.
void RunInPlace(Run& run) {
  GuardCallersStack(run);
  void* signalStack = mmap(nullptr, kSignalStack, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  {
    FaultHandler handler(run, signalStack == MAP_FAILED ? nullptr : static_cast<char*>(signalStack));
    RunBody(run);
  }
  if (signalStack != MAP_FAILED) munmap(signalStack, kSignalStack);
}

#ifdef DURASTUB_ASAN
// The address sanitizer follows the stacks of threads, not switches between
// contexts (it warns at the first), so there the stack is a thread's.
void* ThreadEntry(void* r) {
  Run& run = *static_cast<Run*>(r);
  current = &run;
  {
    FaultHandler handler(run, run.signalStack);
    RunBody(run);
  }
  current = nullptr;
  return nullptr;
}

bool RunOnStack(Run& run, char* stack) {
  pthread_attr_t attr;
  pthread_t thread;
  const bool started = pthread_attr_init(&attr) == 0 &&
                       pthread_attr_setstack(&attr, stack, run.stackBytes) == 0 &&
                       pthread_create(&thread, &attr, ThreadEntry, &run) == 0;
  pthread_attr_destroy(&attr);
  if (started) pthread_join(thread, nullptr);
  return started;
}
#else
void Entry() { RunBody(*current); }  // back to the caller through uc_link

// No thread: the work keeps the caller's thread and its heap of the C
// library, and the switch costs two system calls each way.
bool RunOnStack(Run& run, char* stack) {
  FaultHandler handler(run, run.signalStack);
  if (getcontext(&run.work) != 0) return false;
  run.work.uc_stack.ss_sp = stack;
  run.work.uc_stack.ss_size = run.stackBytes;
  run.work.uc_link = &run.caller;
  makecontext(&run.work, Entry, 0);
  return swapcontext(&run.caller, &run.work) == 0;
}
#endif

}  // namespace

void RunOnLargeStack(const std::function<void()>& body, const StackOverflow& overflow) {
  if (current != nullptr) {
    body();
    return;
  }
  Run run;
  run.body = &body;
  run.overflow = &overflow;
  struct Reset {
    Run*& slot;
    ~Reset() { slot = nullptr; }
  } reset{current};
  current = &run;
  std::size_t bytes = overflow.bytes;
  char* mapping = MapStack(bytes);
  if (mapping == nullptr) {
    RunInPlace(run);  // not even the smallest stack is to be had
  } else {
    char* stack = mapping + kGuard;
    run.guardLow = reinterpret_cast<std::uintptr_t>(mapping);
    run.guardHigh = run.guardLow + kGuard;
    run.stackBytes = bytes;
    run.signalStack = stack + bytes;
    if (!RunOnStack(run, stack)) RunInPlace(run);
    munmap(mapping, kGuard + bytes + kSignalStack);
  }
  if (run.failure) std::rethrow_exception(run.failure);
}

}  // namespace M3
