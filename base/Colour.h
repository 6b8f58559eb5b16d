// Colour in diagnostics as a property of the stream they go to: the run
// marks its error stream once, and every writer of a label or caret asks the
// stream, so no flag travels through the calls in between.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <ios>
#include <ostream>
#include <string_view>

namespace Colour {

enum class Part { Error, Warning, Note, Caret };

namespace detail {
inline int Slot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}
}  // namespace detail

inline void Enable(std::ostream& out, bool on) { out.iword(detail::Slot()) = on ? 1 : 0; }

inline bool Enabled(std::ostream& out) { return out.iword(detail::Slot()) != 0; }

// Whether the file descriptor is a terminal that takes colour: not when
// NO_COLOR is set to a text other than the empty one, nor when TERM is dumb.
inline bool Terminal(int fd) {
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(fd) == 1 && (noColour == nullptr || *noColour == '\0') &&
         (term == nullptr || std::string_view(term) != "dumb");
}

// Writes text, in the part's colour when the stream has colour turned on.
inline void Put(std::ostream& out, Part part, std::string_view text) {
  if (!Enabled(out)) {
    out << text;
    return;
  }
  const char* start = "";
  switch (part) {
    case Part::Error: start = "\033[01;31m"; break;    // bold red
    case Part::Warning: start = "\033[01;35m"; break;  // bold magenta
    case Part::Note: start = "\033[01;36m"; break;     // bold cyan
    case Part::Caret: start = "\033[01;32m"; break;    // bold green
  }
  out << start << text << "\033[m";
}

}  // namespace Colour
