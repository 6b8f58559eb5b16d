// Runs work that recurses as deep as its input nests (parsing, checking,
// converting types) on a thread with a large stack, whatever stack the
// caller has; sanitizers make frames several times larger.
#pragma once

#include <functional>

namespace M3 {

// Runs body to completion and rethrows what it threw. Already on a large
// stack, it runs body in place.
void RunOnLargeStack(const std::function<void()>& body);

}  // namespace M3
