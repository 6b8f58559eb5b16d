#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DurastubError.h"
#include "Fixtures.h"
#include "tests/support/Growth.h"

namespace {

using Fixtures::A;

struct PragmaCase {
  const char* text;                 // what follows the word STABLE
  // An empty string is a name like any other here.
  std::vector<std::string> names;   // accepted names, when error is empty
  std::string error;                // the exact message, or empty
};

// Blanks between the words are optional: "UPDATEMETHODSa" yields a. A comma with nothing beside it
// yields the empty name, so "a,," yields it twice and is refused as a duplicate, with two blanks
// in the message where the name would stand. Syntax errors repeat the text unchanged after "STABLE
// ", including a leading blank.
const PragmaCase kCases[] = {
    {" UPDATE METHODS deposit ", {"deposit"}, ""},
    {"UPDATE METHODS a, b ,c", {"a", "b", "c"}, ""},
    {"\tUPDATE\n METHODS\r\n a_1,\tB2", {"a_1", "B2"}, ""},
    {"UPDATEMETHODSa", {"a"}, ""},
    {"UPDATE METHODS ANY", {"ANY"}, ""},
    {"UPDATE METHODS a,", {"a", ""}, ""},
    {"UPDATE METHODS a,,b", {"a", "", "b"}, ""},
    {"UPDATE METHODS ,a", {"", "a"}, ""},
    {"UPDATE METHODS", {}, "empty STABLE UPDATE METHODS pragma"},
    {" UPDATE METHODS \t\n ", {}, "empty STABLE UPDATE METHODS pragma"},
    {"UPDATE METHODS a, a", {}, "duplicate entry a in STABLE UPDATE METHODS pragma"},
    {"UPDATE METHODS a,,", {}, "duplicate entry  in STABLE UPDATE METHODS pragma"},
    {"UPDATE METHODS a b", {}, "error in pragma: STABLE UPDATE METHODS a b"},
    {" update methods a", {}, "error in pragma: STABLE  update methods a"},
    {"UPDATE METHOD a", {}, "error in pragma: STABLE UPDATE METHOD a"},
    {"UPDATE METHODS a; b", {}, "error in pragma: STABLE UPDATE METHODS a; b"},
    {"UPDATE METHODS a-b", {}, "error in pragma: STABLE UPDATE METHODS a-b"},
    {"UPDATE", {}, "error in pragma: STABLE UPDATE"},
    {"", {}, "error in pragma: STABLE "},
};

class ParsePragmaCases : public testing::TestWithParam<PragmaCase> {};

TEST_P(ParsePragmaCases, NamesOrMessage) {
  const PragmaCase& c = GetParam();
  GenCode::MethodNames names;
  try {
    GenCode::ParsePragma(c.text, names);
    // Reached only when the text was accepted, so it fails for a case that expects an error.
    ASSERT_EQ(c.error, "") << "accepted: \"" << c.text << "\"";
  } catch (const DurastubError::E& e) {
    ASSERT_EQ(e.Message(), c.error);
    return;
  }
  // The names within a case are distinct, so equal size and the presence of each prove that the
  // list holds nothing else.
  EXPECT_EQ(names.Size(), c.names.size());
  for (const std::string& n : c.names) EXPECT_TRUE(names.Contains(A(n))) << "missing \"" << n << "\"";
}

INSTANTIATE_TEST_SUITE_P(Texts, ParsePragmaCases, testing::ValuesIn(kCases));

TEST(ParsePragma, SeveralPragmasShareOneListAndItsDuplicateCheck) {
  GenCode::MethodNames names;
  GenCode::ParsePragma(" UPDATE METHODS a, b ", names);
  GenCode::ParsePragma(" UPDATE METHODS c ", names);
  EXPECT_EQ(names.Size(), 3u);
  EXPECT_TRUE(names.Contains(A("c")));
  try {
    GenCode::ParsePragma(" UPDATE METHODS b ", names);
    FAIL() << "a name of an earlier pragma was accepted again";
  } catch (const DurastubError::E& e) {
    EXPECT_EQ(e.Message(), "duplicate entry b in STABLE UPDATE METHODS pragma");
  }
}

TEST(ParsePragma, ManyNamesInLinearTime) {
  auto setup = [](int n) -> std::function<void()> {
    std::string text = " UPDATE METHODS m0";
    for (int i = 1; i < n; ++i) text += ", m" + std::to_string(i);
    // The text is captured by copy because the returned function outlives the local string.
    return [text, n] {
      // A fresh list for each run: a second pass over the same one would be refused as duplicates.
      GenCode::MethodNames names;
      GenCode::ParsePragma(text, names);
      EXPECT_EQ(names.Size(), static_cast<std::size_t>(n));
    };
  };
  EXPECT_LT(Growth::Ratio(setup), Growth::kLinearBound);
}

}  // namespace
