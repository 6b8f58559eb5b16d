#include "frontend/Diagnostics.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "base/Colour.h"

namespace M3 {
namespace {

// Bytes of a source line shown at most: an error on a line of megabytes
// shows a window around its column, not the line.
constexpr std::size_t kWindow = 160;
// A quoted text is cut only beyond the longest path the system takes, so
// that a file's name is always shown whole (a name in the source may not be).
constexpr std::size_t kQuotedMax = 4096;
constexpr std::string_view kCut = "...";

// A control byte would act on the terminal (ESC) or vanish (NUL): it is shown
// as \xHH. A TAB stays, so that the caret line can repeat it.
bool Escaped(char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f'; }

void AppendShown(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text) {
    if (!Escaped(c)) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}

// Whether a byte continues a UTF-8 sequence: a cut does not split one.
bool Continues(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The part of the line shown: [from, to), at most `width` bytes holding
// byte `at`, moved off the middle of a UTF-8 sequence.
std::pair<std::size_t, std::size_t> Window(std::string_view line, std::size_t at, std::size_t width) {
  if (line.size() <= width) return {0, line.size()};
  std::size_t from = at > width / 2 ? at - width / 2 : 0;
  std::size_t to = std::min(line.size(), from + width);
  from = to - width;
  while (from > 0 && Continues(line, from)) ++from;
  while (to < line.size() && Continues(line, to)) --to;
  return {from, to};
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string q;
  q.reserve(std::min(text.size(), kQuotedMax) + 2 + kCut.size());
  q += '\'';
  const auto [from, to] = Window(text, 0, kQuotedMax);
  AppendShown(q, text.substr(from, to - from));
  if (to < text.size()) q += kCut;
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
  const std::string_view line = sources_.LineText(pos);
  const auto at = static_cast<std::size_t>(lc.column - 1);
  const auto [from, to] = Window(line, at, kWindow);
  std::string shown = from > 0 ? std::string(kCut) : std::string();
  AppendShown(shown, line.substr(from, to - from));
  if (to < line.size()) shown += kCut;
  out_ << shown << '\n';
  // TABs before the column are repeated so the caret lines up however they
  // expand; an escaped byte takes the width of its escape.
  std::string caret(from > 0 ? kCut.size() : 0, ' ');
  for (std::size_t i = from; i < at; ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    caret.append(Escaped(c) ? 4 : 1, c == '\t' ? '\t' : ' ');
  }
  out_ << caret;
  Colour::Put(out_, Colour::Part::Caret, "^");
  out_ << '\n';
}

}  // namespace M3
