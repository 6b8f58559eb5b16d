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

// Every symbol's text reads back as interned: short ones of every length up
// to and past the head (NULs among them), long ones over many blocks of the
// table's storage, and texts larger than a block between them, also after
// everything interned since.
TEST(Intern, TextsReadBackAcrossLengthsAndStorageBlocks) {
  std::vector<std::string> texts;
  for (std::size_t n = 0; n <= 40; ++n) texts.push_back(std::string(n, '\0') + "z");
  for (int i = 0; i < 4000; ++i) {
    texts.push_back("long_text_" + std::string(static_cast<std::size_t>(i % 50), 'k') + std::to_string(i));
    if (i % 1000 == 999) texts.push_back(std::string(20000 + static_cast<std::size_t>(i), 'h'));
  }
  SymbolTable table;
  std::vector<const Symbol*> syms;
  for (const std::string& t : texts) syms.push_back(table.Intern(t));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(syms[i]->text, texts[i]) << i;
    EXPECT_EQ(table.Intern(texts[i]), syms[i]) << i;
  }
}

}  // namespace
}  // namespace M3
