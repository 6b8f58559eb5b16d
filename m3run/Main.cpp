// m3run: checks Modula-3 units as m3check does, then runs the program with
// the interpreter: every module's body once, imported before importing, the
// main module (the one exporting Main) last.
//
//   m3run [-I DIR]... [-T FILE] [-WordSize BITS] FILE...
//   m3run -help | -version
//
// Exit status: 0 when the program ends, 1 when the units do not check, 2
// for a usage error, 3 for a checked run-time error, an exception that
// escapes or a passed budget ("FILE:LINE:COL: runtime error: ..."); a
// program that calls Process.Exit(n) ends with n.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/Internal.h"
#include "interp/Interp.h"
#include "interp/Library.h"

namespace M3Run {
namespace {

constexpr int kErrors = 1;
constexpr int kUsage = 2;
constexpr int kRuntime = 3;

constexpr std::string_view kUsageText =
    "usage: m3run [-I DIR]... [-T FILE] [-WordSize BITS] FILE...\n"
    "Checks Modula-3 units (.i3, .m3, .ig, .mg) and runs the program they make.\n"
    "  -I DIR          search DIR for imported interfaces, before the current directory (repeatable)\n"
    "  -T FILE         an import table: lines '@DIR' followed by the unit files found there\n"
    "  -WordSize BITS  the bits of INTEGER: 32 (the default) or 64\n"
    "  -version        print the version\n"
    "Exit status: 0 when the program ends, 1 after diagnostics, 2 for a usage error,\n"
    "3 for a run-time error or an exception that escapes.\n";

using M3::UsageError;

enum class Asked { Run, Help, Version };

Asked Parse(const std::vector<std::string>& args, M3::Interp::Options& o) {
  M3::CompileOptions search;
  bool filesOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (filesOnly || a.empty() || a[0] != '-') {
      M3::UnitFileOf(a);  // refuses what is not a unit file
      o.files.push_back(a);
    } else if (a == "--") {
      filesOnly = true;
    } else if (a == "-h" || a == "-help" || a == "--help") {
      return Asked::Help;
    } else if (a == "-version" || a == "--version") {
      return Asked::Version;
    } else if (!M3::TakeSearchOption(args, i, search)) {
      throw UsageError{"unknown option '" + a + "'"};
    }
  }
  if (o.files.empty()) throw UsageError{"no file to run"};
  o.includeDirs = search.includeDirs;
  o.importTable = search.importTable;
  o.wordSize = search.wordSize;
  return Asked::Run;
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  M3::Interp::Options options;
  try {
    switch (Parse(args, options)) {
      case Asked::Help: std::cout << kUsageText; return 0;
      case Asked::Version: std::cout << "m3run " << DURASTUB_VERSION << "\n"; return 0;
      case Asked::Run: break;
    }
  } catch (const UsageError& e) {
    std::cerr << "m3run: " << e.message << "\n" << kUsageText;
    return kUsage;
  }
  M3::Interp::Natives natives;
  M3::Interp::Library::Install(natives);
  options.natives = &natives;
  M3::Interp::Program program(std::move(options));
  M3::Interp::Outcome out;
  try {
    if (!program.Load()) return kErrors;
    out = program.Run();
  } catch (const Internal::Error& e) {
    std::cout.flush();
    std::cerr << "m3run: internal error: " << e.Message() << "\n";
    return kErrors;
  }
  std::cout.flush();
  switch (out.status) {
    case M3::Interp::Outcome::Status::Ok: return 0;
    case M3::Interp::Outcome::Status::Exited: return out.exitStatus;
    case M3::Interp::Outcome::Status::RuntimeError:
    case M3::Interp::Outcome::Status::Exception:
    case M3::Interp::Outcome::Status::Budget: break;
  }
  std::cerr << out.Report() << "\n";
  return kRuntime;
}

}  // namespace M3Run

int main(int argc, char** argv) { return M3Run::Main(std::vector<std::string>(argv + 1, argv + argc)); }
