/*
 * Turns texts into pointers that can be compared by identity. A table's first look-up enters the
 * shared constants; each look-up then returns the atom already stored for the text or keeps a copy
 * of it. Constant searches the same shared array, so both routes give one pointer for a predefined
 * name.
 */
#include "base/Atom.h"

#include <array>
#include <functional>

#include "base/Internal.h"

namespace Atom {
namespace {

// Keep the texts distinct and the size exact: a larger size would pad the array with further empty
// texts.
constexpr std::array<std::string_view, 19> kConstantTexts = {
    "",       "INTEGER", "CARDINAL", "BOOLEAN", "FALSE", "TRUE",          "CHAR", "REAL", "LONGREAL",
    "EXTENDED", "REFANY", "ADDRESS", "ROOT",    "UNTRACED ROOT", "NULL", "TEXT", "MUTEX",
    "LONGINT", "WIDECHAR",
};

// Built once, never changed: a texts' set shared by every run.
const std::array<std::string, kConstantTexts.size()>& Constants() {
  static const std::array<std::string, kConstantTexts.size()> texts = [] {
    std::array<std::string, kConstantTexts.size()> t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::string(kConstantTexts[i]);
    return t;
  }();
  return texts;
}

std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

T Constant(std::string_view text) {
  for (const std::string& c : Constants())
    if (c == text) return &c;
  Internal::Fail("no constant atom for '" + std::string(text) + "'");
}

T Table::FromText(std::string_view text) {
  if (!constants_) {
    constants_ = true;
    for (const std::string& c : Constants()) Enter(Hash(c), &c);
  }
  const std::size_t hash = Hash(text);
  Slot& s = slots_.Probe(hash, [&](const Slot& o) { return o.hash == hash && *o.atom == text; });
  if (!s.Empty()) return s.atom;
  // The deque owns a copy, so the atom doesn't depend on the caller's buffer.
  T atom = &texts_.emplace_back(text);
  slots_.Enter(s, {hash, atom});
  return atom;
}

void Table::Enter(std::size_t hash, T atom) {
  // Matching nothing makes the probe run on to an empty slot; no comparison is needed because the
  // constants differ and go in first.
  Slot& s = slots_.Probe(hash, [](const Slot&) { return false; });
  slots_.Enter(s, {hash, atom});
}

}  // namespace Atom
