#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/Symbols.h"

namespace M3 {
namespace {

// Texts that differ only in their length, a NUL, the case of one letter or
// a byte far past the start must still give distinct symbols, each found
// again as the same object, also after the table has grown between.
TEST(Intern, NearTextsAreDistinctAndStable) {
  const std::string longer(40, 'q');
  const std::vector<std::string> texts = {
      "near",       "nearX",      "Near",       std::string("near\0", 5), std::string("\0", 1),
      longer,       longer + "r", longer.substr(0, 39) + "r", "nearby_1", "nearby_2",
      "n",          "nn",         "nnnnnnnn",   "nnnnnnnnn",
  };
  SymbolTable table;
  auto Intern = [&](std::string_view text) { return table.Intern(text); };
  std::vector<const Symbol*> syms;
  for (const std::string& t : texts) syms.push_back(Intern(t));
  for (int i = 0; i < 50000; ++i) Intern("nearGrowth" + std::to_string(i));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(Intern(texts[i]), syms[i]) << i;
    EXPECT_EQ(syms[i]->text, texts[i]) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(syms[i], syms[j]) << i << " " << j;
  }
}

}  // namespace
}  // namespace M3
