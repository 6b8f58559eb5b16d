#include "driver/DurastubError.h"

#include <cstdio>
#include <cstdlib>

namespace DurastubError {
namespace {

std::function<void()>& Cleanup() {
  static std::function<void()> cleanup;
  return cleanup;
}

void Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace

void Warning(std::string_view message) {
  Write("durastub (warning): ");
  Write(message);
  Write("\n");
  std::fflush(stderr);
}

void Failure(std::string_view message) {
  Write("durastub error: ");
  Write(message);
  Write("\n");
  std::fflush(stderr);
}

void Fatal(std::string_view message) {
  Write("durastub (warning): ");
  Write(message);
  Write("\n");
  Write("durastub: aborted\n ");
  std::fflush(stderr);
  if (Cleanup()) Cleanup()();
  std::_Exit(1);
}

void SetFatalCleanup(std::function<void()> cleanup) { Cleanup() = std::move(cleanup); }

}  // namespace DurastubError
