// DURASTUB_ASAN is defined when the build runs under the address
// sanitizer: gcc says so by a macro, clang by a feature test.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DURASTUB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DURASTUB_ASAN 1
#endif
#endif
