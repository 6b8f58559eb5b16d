#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/DurastubError.h"
#include "Fixtures.h"
#include "analysis/GenCode.h"
#include "Snippet.h"

namespace {

// The first listed interface is looked for only after the object
// interface's pragmas were read and checked.
TEST(Do, TheFirstListedInterfaceMustBeCompiled) {
  struct Case {
    const char* pragma;
    std::string message;
  } cases[] = {
      {"<* STABLE UPDATE METHODS m *>", "Can not find interface Nowhere"},
      {"<* STABLE UPDATE METHODS m, m *>", "duplicate entry m in STABLE UPDATE METHODS pragma"},
      {"", "can not find STABLE UPDATE METHODS pragma"},
  };
  for (const Case& c : cases) {
    Snippet src({{"I", std::string("INTERFACE I;\n") + c.pragma +
                           "\nTYPE T = OBJECT METHODS m(); END;\nEND I.\n"}},
                "I");
    ASSERT_TRUE(src.Ok()) << src.Errors();
    std::ostringstream err;
    try {
      GenCode::Do(src.Ctx(), Type::Qid{Fixtures::A("I"), Fixtures::A("T")}, "Nowhere", "StableI",
                  "StableIRep", err);
      ADD_FAILURE() << "no error for " << c.pragma;
    } catch (const DurastubError::E& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
