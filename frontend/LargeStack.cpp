/*
 * Runs a body on a fresh thread with a stack of its own while the caller waits, and carries an
 * exception back.
 */
#include "frontend/LargeStack.h"

#include <pthread.h>

#include <cstddef>
#include <exception>

namespace M3 {
namespace {

constexpr std::size_t kStackBytes = std::size_t{512} << 20;  // reserved, not committed

thread_local bool onLargeStack = false;

void* RunTask(void* task) {
  onLargeStack = true;
  (*static_cast<std::function<void()>*>(task))();
  return nullptr;
}

}  // namespace

void RunOnLargeStack(const std::function<void()>& body) {
  if (onLargeStack) {
    body();
    return;
  }
  std::exception_ptr failure;
  std::function<void()> task = [&] {
    try {
      body();
    } catch (...) {
      // An exception leaving a thread's start function would end the process, so it is kept until
      // after the join.
      failure = std::current_exception();
    }
  };
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 &&
                 pthread_attr_setstacksize(&attr, kStackBytes) == 0 &&
                 pthread_create(&thread, &attr, RunTask, &task) == 0;
  pthread_attr_destroy(&attr);
  // The thread uses task and failure in this frame, so the join must come before returning.
  if (started)
    pthread_join(thread, nullptr);
  else
    task();  // no thread to be had: the caller's stack must do
  if (failure) std::rethrow_exception(failure);
}

}  // namespace M3
