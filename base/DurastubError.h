// The tool's channels for problems: the exception for user-level errors
// (caught only in Main::DoRun), the reporting procedures, and the report of
// an internal error (base/Internal.h). Everything goes to the run's error
// stream.
#pragma once

#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/Internal.h"
#include "frontend/Source.h"

namespace DurastubError {

// A place in the compile's sources and what it says there, reported after
// the message in the front end's form ("file:line:column: note: ...").
struct Note {
  M3::Pos pos;
  std::string text;
};

// A user-level error; the message has neither prefix nor final line end. An
// error of several lines (one per finding) is reported line by line, each
// with the prefix; a message may also hold a second line of its own, which
// is written without the prefix. The notes come last.
class E : public std::exception {
 public:
  E(std::string message, Note note) : E(std::move(message)) { notes_.push_back(std::move(note)); }
  E(std::vector<std::string> lines, Note note) : E(std::move(lines)) {
    notes_.push_back(std::move(note));
  }
  explicit E(std::string message) : message_(std::move(message)), lines_{message_} {}
  explicit E(std::vector<std::string> lines)
      : message_(Joined(lines)), lines_(std::move(lines)) {}
  const std::string& Message() const { return message_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<Note>& Notes() const { return notes_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
  }

  std::string message_;
  std::vector<std::string> lines_;
  std::vector<Note> notes_;
};

void Warning(std::ostream& err, std::string_view message);
// A warning followed by its note, located in sources (no note without them).
void Warning(std::ostream& err, std::string_view message, const M3::Sources* sources,
             const Note& note);
// Writes a note located in sources, in the front end's form; nothing for a
// note without a place.
void PutNote(std::ostream& err, const M3::Sources& sources, const Note& note);
void Failure(std::ostream& err, std::string_view message);
// The internal error whose report the diagnostics fix ("durastub (warning): "
// and the message); ends the run like any internal error.
[[noreturn]] void Fatal(std::string_view message);

// Writes the report of a user-level error: each of its lines through Failure,
// then its notes when the sources they point into are given.
void Report(std::ostream& err, const E& error, const M3::Sources* sources = nullptr);

// Writes the report of an internal error: its label, the message, a line
// end, and the abort line "durastub: aborted\n " (no line end after the blank).
void Report(std::ostream& err, const Internal::Error& error);

}  // namespace DurastubError
