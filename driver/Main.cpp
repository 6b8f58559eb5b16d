#include "driver/Main.h"

#include <iostream>
#include <string>
#include <vector>

#include "analysis/GenCode.h"
#include "analysis/TypeNames.h"
#include "driver/DurastubError.h"
#include "frontend/FrontEnd.h"
#include "frontend/LargeStack.h"
#include "type/Type.h"
#include "type/Value.h"

namespace Main {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

int Start(std::span<const std::string> args, std::ostream& err) {
  return std::visit(
      Overloaded{
          [&](const DurastubArgs::Options& options) { return DoRun(options, err); },
          [&](const DurastubArgs::Help&) {
            CommandLine::PrintHelp(DurastubArgs::Tool(), err);
            DurastubError::Failure(err, "nothing was parsed");
            return 1;
          },
          [&](const DurastubArgs::UsageError& e) {
            err << e.complaint;
            DurastubError::Failure(err, e.message);
            return 1;
          },
      },
      DurastubArgs::Parse(args));
}

}  // namespace

int DoRun(const DurastubArgs::Options& options, std::ostream& err) {
  try {
    M3::Context ctx;
    M3::CompileOptions compile = options.compile;
    compile.errors = &err;
    if (M3::Compile(ctx, compile) < 0) throw DurastubError::E("errors in object declaration");
    TypeNames::Preprocess(ctx);
    const Type::Qid object{Atom::FromText(options.object), Atom::FromText("T")};
    GenCode::Do(ctx, object, options.FirstInterface(), options.implName, options.repName, err);
    return 0;
  } catch (const DurastubError::E& e) {
    for (const std::string& line : e.Lines()) DurastubError::Failure(err, line);
    return 1;
  }
}

int Run(std::span<const std::string> args, std::ostream& err) {
  int status = 1;
  try {
    M3::RunOnLargeStack([&] { status = Start(args, err); });
  } catch (const Value::FatalError&) {
    DurastubError::Fatal("internal error: a constant value has no text of its type");
  }
  return status;
}

}  // namespace Main
