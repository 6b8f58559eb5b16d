#include "driver/DurastubError.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "base/Colour.h"

namespace DurastubError {
namespace {

std::function<void()>& Cleanup() {
  static std::function<void()> cleanup;
  return cleanup;
}

void Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace

void Warning(std::ostream& err, std::string_view message) {
  err << "durastub (";
  Colour::Put(err, Colour::Part::Warning, "warning");
  err << "): " << message << "\n";
  err.flush();
}

void Failure(std::ostream& err, std::string_view message) {
  err << "durastub ";
  Colour::Put(err, Colour::Part::Error, "error:");
  err << " " << message << "\n";
  err.flush();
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
