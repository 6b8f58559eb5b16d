// The start-up steps every analysis test relies on, run once per program.
#include <gtest/gtest.h>

#include "analysis/GenCode.h"
#include "emit/GenModuleCode.h"
#include "analysis/ImportList.h"
#include "type/Type.h"

namespace {

class StartUp : public testing::Environment {
 public:
  void SetUp() override {
    Type::Init();
    ImportList::Init();
    GenModuleCode::Init();
    GenCode::Init();
  }
};

const testing::Environment* const startUp = testing::AddGlobalTestEnvironment(new StartUp);

}  // namespace
