#include "base/Atom.h"

#include <array>

#include "base/Internal.h"

namespace Atom {
namespace {

constexpr std::array<std::string_view, 17> kConstantTexts = {
    "",       "INTEGER", "CARDINAL", "BOOLEAN", "FALSE", "TRUE",          "CHAR", "REAL", "LONGREAL",
    "EXTENDED", "REFANY", "ADDRESS", "ROOT",    "UNTRACED ROOT", "NULL", "TEXT", "MUTEX",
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

T FindConstant(std::string_view text) {
  for (const std::string& c : Constants())
    if (c == text) return &c;
  return nullptr;
}

}  // namespace

T Constant(std::string_view text) {
  if (T c = FindConstant(text)) return c;
  Internal::Fail("no constant atom for '" + std::string(text) + "'");
}

T Table::FromText(std::string_view text) {
  if (T c = FindConstant(text)) return c;
  auto it = texts_.find(text);
  if (it == texts_.end()) it = texts_.emplace(text).first;
  return &*it;
}

}  // namespace Atom
