/*
 * Joins the command line to a tool's worker. Run stores the arguments through Options and starts
 * the worker; Compile later reads the option values back by the names under which
 * RegisterFrontEndOptions entered them, so the two lists of names must agree.
 */
#include "frontend/Tool.h"

#include "frontend/LargeStack.h"
#include "frontend/Options.h"

namespace M3::Tool {

void RegisterFrontEndOptions(int tool) {
  Options::RegisterListOption(tool, "Interfaces", "i",
                              "interfaces to compile; the first is searched for the object type");
  Options::RegisterOption(tool, "I", "directory searched for interfaces, before the current one",
                          false, true, "DIR");
  Options::RegisterOption(tool, "T", "import table naming the directory of each unit", false,
                          false, "FILE");
}

int Run(const std::vector<std::string>& args, Worker& worker, bool) {
  Options::SetCommandLine(args);
  Context ctx;
  int status = 0;
  // The lambda holds ctx, worker and status by reference, and status is read right after the call.
  RunOnLargeStack([&] { status = worker.Work(ctx); });
  return status;
}

int Compile(Context& ctx, int a, int b, int c) {
  CompileOptions options;
  options.interfaces = Options::ListValue("Interfaces").value_or(std::vector<std::string>{});
  options.includeDirs = Options::ListValue("I").value_or(std::vector<std::string>{});
  options.importTable = Options::Value("T").value_or("");
  return M3::Compile(ctx, options, a, b, c);
}

}  // namespace M3::Tool
