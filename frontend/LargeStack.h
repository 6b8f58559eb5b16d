// Runs work that recurses as deep as its input nests (parsing, checking,
// converting types) on a large stack of its own, whatever stack the caller
// has; sanitizers make frames several times larger.
//
// The stack is mapped for the call, its pages given only as they are first
// used, and the work runs on it in the calling thread (under the address
// sanitizer, which follows threads' stacks only, on a thread). Where the address
// space is limited (ulimit -v), the stack is the largest that can be had.
// Work that still runs past its end stops the process with a message, not a
// crash: the input nests too deeply for this machine.
#pragma once

#include <cstddef>
#include <functional>

namespace M3 {

struct StackOverflow {
  // The start of the message's line, as the tool starts its errors
  // ("durastub error: ").
  const char* prefix = "error: ";
  // Called before the message; it may make only system calls that a signal
  // handler may (it runs in one), as removing temporary files by name does.
  void (*cleanup)() noexcept = nullptr;
  // The size asked for first; smaller ones are tried where it cannot be had.
  std::size_t bytes = std::size_t{512} << 20;
};

// Runs body to completion and rethrows what it threw. Already on such a
// stack, it runs body in place. When body runs past the stack's end, the
// process ends with status 1 after overflow's cleanup and message.
void RunOnLargeStack(const std::function<void()>& body, const StackOverflow& overflow = {});

}  // namespace M3
