/*
 * Turns problems into text on the stream the caller passes, flushing after each piece so that it
 * is out even if the run then ends; only Fatal writes nothing itself and throws instead.
 */
#include "base/DurastubError.h"

#include <ostream>

#include "base/Colour.h"
#include "frontend/Diagnostics.h"

namespace DurastubError {

void Warning(std::ostream& err, std::string_view message) {
  err << "durastub (";
  Colour::Put(err, Colour::Part::Warning, "warning");
  err << "): " << message << "\n";
  err.flush();
}

void PutNote(std::ostream& err, const M3::Sources& sources, const Note& note) {
  // Position 0 means no place, so the whole note is dropped, its text included.
  if (note.pos.at == 0) return;
  M3::Diagnostics(sources, err).Note(note.pos, note.text);
  err.flush();
}

void Warning(std::ostream& err, std::string_view message, const M3::Sources* sources,
             const Note& note) {
  Warning(err, message);
  if (sources != nullptr) PutNote(err, *sources, note);
}

void Failure(std::ostream& err, std::string_view message) {
  err << "durastub ";
  Colour::Put(err, Colour::Part::Error, "error:");
  err << " " << message << "\n";
  err.flush();
}

void Fatal(std::string_view message) {
  // Replaces Internal::kLabel, so Report later prints "durastub (warning): x" without the words
  // "internal error".
  throw Internal::Error("durastub (warning): ", std::string(message));
}

void Report(std::ostream& err, const E& error, const M3::Sources* sources) {
  // Lines "a" and "b" become "durastub error: a" and "durastub error: b", both ahead of any note.
  for (const std::string& line : error.Lines()) Failure(err, line);
  if (sources == nullptr) return;
  for (const Note& note : error.Notes()) PutNote(err, *sources, note);
}

void Report(std::ostream& err, const Internal::Error& error) {
  // The label brings its own trailing blank, so the message follows it directly.
  err << error.Label() << error.Message() << "\n" << "durastub: aborted\n ";
  err.flush();
}

}  // namespace DurastubError
