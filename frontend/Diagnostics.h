// Located error messages of the front end: "file:line:column: error: message",
// the source line and a caret under the column (a long line cut to a window
// around the column, control bytes shown as \xHH). At most one error per line
// is kept, and after a handful the front end gives up (TooMany()). Labels
// and carets are coloured when the stream has colour on (base/Colour.h).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "base/Colour.h"
#include "frontend/Source.h"

namespace M3 {

// A name or text in quotes, as messages show it: control bytes as \xHH, a
// text longer than any path (4096 bytes) cut short with "...".
std::string Quoted(std::string_view text);

class Diagnostics {
 public:
  // Positions are located in sources.
  Diagnostics(const Sources& sources, std::ostream& out, int maxErrors = 10);

  // A position without a file (file 0) prints "error: message" alone.
  void Error(Pos pos, const std::string& message);
  // A second place for the last error ("note: ..."), e.g. a first declaration.
  void Note(Pos pos, const std::string& message);

  int ErrorCount() const { return errors_; }
  bool TooMany() const { return errors_ >= maxErrors_; }

 private:
  void Print(Pos pos, Colour::Part part, const char* label, const std::string& message);

  const Sources& sources_;
  std::ostream& out_;
  int maxErrors_;
  int errors_ = 0;
  Pos lastLine_;  // where the line of the last error starts, for one-per-line
  bool lastSuppressed_ = false;
};

// Thrown when TooMany() errors were reported, to stop the front end at once.
struct TooManyErrors {};

}  // namespace M3
