// Joining the texts of a sequence's items with a separator, the one way
// lists are spelled in type and constant texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TextJoin {

template <class Seq, class ItemText>
std::string Join(const Seq& items, std::string_view separator, ItemText itemText) {
  std::string out;
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += separator;
    out += itemText(item);
    first = false;
  }
  return out;
}

inline std::string Join(const std::vector<std::string>& texts, std::string_view separator) {
  return Join(texts, separator, [](const std::string& text) { return text; });
}

}  // namespace TextJoin
