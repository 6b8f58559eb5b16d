#include "driver/Main.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/DurastubArgs.h"
#include "driver/DurastubError.h"
#include "analysis/GenCode.h"
#include "emit/GenModuleCode.h"
#include "analysis/ImportList.h"
#include "type/Type.h"
#include "analysis/TypeNames.h"
#include "type/Value.h"
#include "frontend/Tool.h"

namespace Main {

int DoRun(M3::Context& ctx) {
  try {
    Type::Qid object{};
    std::string firstInterface, implName, repName;
    DurastubArgs::Get(object, firstInterface, implName, repName);
    if (M3::Tool::Compile(ctx, 7, 0, 1) < 0) throw DurastubError::E("errors in object declaration");
    TypeNames::Preprocess(ctx);
    GenCode::Do(ctx, object, firstInterface, implName, repName);
    return 0;
  } catch (const DurastubError::E& e) {
    DurastubError::Failure(e.Message());
    return 1;
  }
}

namespace {

class Worker : public M3::Tool::Worker {
 public:
  int Work(M3::Context& ctx) override { return DoRun(ctx); }
};

void StartUp() {
  Type::Init();
  ImportList::Init();
  DurastubArgs::Init();
  GenModuleCode::Init();
  GenCode::Init();
}

}  // namespace
}  // namespace Main

int main(int argc, char** argv) {
  Main::StartUp();
  Main::Worker worker;
  int status = 0;
  try {
    status = M3::Tool::Run(std::vector<std::string>(argv + 1, argv + argc), worker, false);
  } catch (const Value::FatalError&) {
    DurastubError::Fatal("internal error: a constant value has no text of its type");
  }
  return status < 0 ? -status : status;
}
