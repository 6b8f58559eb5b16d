/*
 * Formats problems for the error stream and flushes after each report. Warning and Failure colour
 * just the key word of their prefix; the Report overloads take the caught exceptions, and Fatal
 * throws the internal kind.
 */
#include "driver/DurastubError.h"

#include <ostream>

#include "base/Colour.h"

namespace DurastubError {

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
  // The prefix travels as the error's label, which Report later writes before the message.
  throw Internal::Error("durastub (warning): ", std::string(message));
}

void Report(std::ostream& err, const E& error) {
  for (const std::string& line : error.Lines()) Failure(err, line);
}

void Report(std::ostream& err, const Internal::Error& error) {
  err << error.Label() << error.Message() << "\n" << "durastub: aborted\n ";
  err.flush();
}

}  // namespace DurastubError
