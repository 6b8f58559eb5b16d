/*
 * Filters, counts and prints the front end's messages. Error decides whether a message is kept and
 * leaves that verdict for the Note calls that follow it; both go through Print, which asks Sources
 * for the place and the line's text.
 */
#include "frontend/Diagnostics.h"

#include <ostream>

#include "base/Colour.h"

namespace M3 {

std::string Quoted(std::string_view text) {
  std::string q;
  q.reserve(text.size() + 2);
  q += '\'';
  q += text;
  q += '\'';
  return q;
}

Diagnostics::Diagnostics(const Sources& sources, std::ostream& out, int maxErrors)
    : sources_(sources), out_(out), maxErrors_(maxErrors) {}

void Diagnostics::Error(Pos pos, const std::string& message) {
  if (pos.at != 0) {
    Pos lineStart = sources_.LineStart(pos);
    if (errors_ > 0 && lineStart == lastLine_) {
      lastSuppressed_ = true;
      return;
    }
    lastLine_ = lineStart;
  }
  lastSuppressed_ = false;
  Print(pos, Colour::Part::Error, "error:", message);
  ++errors_;
  // Thrown after printing and counting, so with a limit of 10 the tenth error is still shown.
  if (TooMany()) throw TooManyErrors{};
}

void Diagnostics::Note(Pos pos, const std::string& message) {
  if (lastSuppressed_) return;
  Print(pos, Colour::Part::Note, "note:", message);
}

void Diagnostics::Print(Pos pos, Colour::Part part, const char* label, const std::string& message) {
  if (pos.at == 0) {
    Colour::Put(out_, part, label);
    out_ << ' ' << message << '\n';
    return;
  }
  LineCol lc = sources_.Locate(pos);
  out_ << sources_.FileOf(pos).path << ':' << lc.line << ':' << lc.column << ": ";
  Colour::Put(out_, part, label);
  out_ << ' ' << message << '\n';
  std::string_view line = sources_.LineText(pos);
  out_ << line << '\n';
  // TABs before the column are repeated so the caret lines up however they expand.
  std::string caret;
  // Columns count from 1: column 5 gets four pads.
  for (int i = 0; i + 1 < lc.column; ++i)
    caret += static_cast<std::size_t>(i) < line.size() && line[static_cast<std::size_t>(i)] == '\t' ? '\t' : ' ';
  out_ << caret;
  Colour::Put(out_, Colour::Part::Caret, "^");
  out_ << '\n';
}

}  // namespace M3
