// m3check: reads and checks Modula-3 units with durastub's front end, finding
// imports as durastub does (the -I directories, the current directory, an
// import table, the built-in interfaces).
//
//   m3check [-I DIR]... [-T FILE] [-StableRuntime] [-Color WHEN] [-WordSize BITS] FILE...
//
// Exit status: 0 when every unit checks (nothing is printed), 1 after the
// located diagnostics of the units, 2 for a command line that is not
// understood (with the usage).
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Colour.h"
#include "frontend/Diagnostics.h"
#include "frontend/FrontEnd.h"
#include "frontend/LargeStack.h"
#include "frontend/Parser.h"
#include "frontend/Units.h"

namespace M3Check {
namespace {

constexpr int kChecked = 0;
constexpr int kErrors = 1;
constexpr int kUsage = 2;

constexpr std::string_view kUsageText =
    "usage: m3check [-I DIR]... [-T FILE] [-StableRuntime] [-Color WHEN] [-WordSize BITS] FILE...\n"
    "Checks Modula-3 interfaces (.i3), modules (.m3) and generic ones (.ig, .mg).\n"
    "  -I DIR          search DIR for imported interfaces, before the current directory (repeatable)\n"
    "  -T FILE         an import table: lines '@DIR' followed by the unit files found there\n"
    "  -StableRuntime  search the installed runtime interfaces (StableLog, StableError,\n"
    "                  StableRep) after the -I directories\n"
    "  -Color WHEN     colour in diagnostics: auto (on a terminal), always or never\n"
    "  -WordSize BITS  the bits of INTEGER on the target: 32 (the default) or 64\n"
    "  -version        print the version\n"
    "Exit status: 0 when everything checks, 1 after diagnostics, 2 for a usage error.\n";

enum class When { Auto, Always, Never };

struct Command {
  M3::CompileOptions options;  // units to compile (.i3, .m3, .mg) and the search
  std::vector<std::string> generics;  // .ig and .mg files, read on their own
  bool stableRuntime = false;
  When colour = When::Auto;
};

enum class Asked { Check, Help, Version };

using M3::UsageError;

void AddFile(Command& c, const std::string& file) {
  switch (M3::UnitFileOf(file)) {
    case M3::UnitFile::Generic: c.generics.push_back(file); break;
    case M3::UnitFile::Unit: c.options.interfaces.push_back(file); break;
  }
}

std::optional<When> WhenOf(std::string_view text) {
  if (text == "auto") return When::Auto;
  if (text == "always") return When::Always;
  if (text == "never") return When::Never;
  return std::nullopt;
}

// The value of option `option` at args[i]: after its "=", else the next
// argument (i moves past it).
std::string OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view option) {
  const std::string& a = args[i];
  const std::string_view name = std::string_view(a).substr(a.starts_with("--") ? 2 : 1);
  if (name.size() > option.size()) return std::string(name.substr(option.size() + 1));
  if (i + 1 == args.size()) throw UsageError{"option -" + std::string(option) + " needs a value"};
  return args[++i];
}

// Options of durastub's spelling are taken with one dash or two, and -Color
// with its value after "=" too; the search options are the front end's.
Asked Parse(const std::vector<std::string>& args, Command& c) {
  bool filesOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string_view name = std::string_view(a).substr(a.starts_with("--") ? 2 : 1);
    if (filesOnly || a.empty() || a[0] != '-') {
      AddFile(c, a);
    } else if (a == "--") {
      filesOnly = true;
    } else if (a == "-h" || a == "-help" || a == "--help") {
      return Asked::Help;
    } else if (name == "version") {
      return Asked::Version;
    } else if (name == "StableRuntime") {
      c.stableRuntime = true;
    } else if (name == "Color" || name.starts_with("Color=")) {
      const std::string value = OptionValue(args, i, "Color");
      const std::optional<When> when = WhenOf(value);
      if (!when) throw UsageError{"option -Color takes auto, always or never, not '" + value + "'"};
      c.colour = *when;
    } else if (!M3::TakeSearchOption(args, i, c.options)) {
      throw UsageError{"unknown option '" + a + "'"};
    }
  }
  if (c.options.interfaces.empty() && c.generics.empty()) throw UsageError{"no file to check"};
  return Asked::Check;
}

// The runtime interfaces: installed beside the program (share/durastub/runtime
// next to its bin), else, for the program in its build tree, the source's.
std::optional<std::string> RuntimeDir(std::string& looked) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::filesystem::path> places;
  if (!ec) places.push_back(self.parent_path() / M3CHECK_RUNTIME_FROM_BINARY);
  places.emplace_back(M3CHECK_RUNTIME_SOURCE_DIR);
  for (const std::filesystem::path& p : places) {
    looked += (looked.empty() ? "" : ", ") + p.lexically_normal().string();
    if (std::filesystem::is_directory(p / "", ec)) return p.lexically_normal().string();
  }
  return std::nullopt;
}

int Check(const Command& c) {
  M3::Context ctx;
  ctx.wordSize = c.options.wordSize;  // generic units are read before Compile sets it
  bool ok = true;
  M3::Diagnostics diags(ctx.sources, std::cerr);
  try {
    M3::RunOnLargeStack([&] {
      for (const std::string& g : c.generics) ok = M3::ReadGenericUnit(ctx, g, diags) && ok;
    });
  } catch (const M3::TooManyErrors&) {
    return kErrors;
  }
  if (!c.options.interfaces.empty() && M3::Compile(ctx, c.options) < 0) ok = false;
  return ok && diags.ErrorCount() == 0 ? kChecked : kErrors;
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  Command c;
  Colour::Enable(std::cerr, Colour::Terminal(STDERR_FILENO));
  try {
    switch (Parse(args, c)) {
      case Asked::Help: std::cout << kUsageText; return kChecked;
      case Asked::Version: std::cout << "m3check " << DURASTUB_VERSION << "\n"; return kChecked;
      case Asked::Check: break;
    }
    if (c.stableRuntime) {
      std::string looked;
      const std::optional<std::string> dir = RuntimeDir(looked);
      if (!dir) throw UsageError{"-StableRuntime: no runtime interfaces in " + looked};
      c.options.includeDirs.push_back(*dir);
    }
  } catch (const UsageError& e) {
    std::cerr << "m3check: " << e.message << "\n" << kUsageText;
    return kUsage;
  }
  switch (c.colour) {
    case When::Auto: break;
    case When::Always: Colour::Enable(std::cerr, true); break;
    case When::Never: Colour::Enable(std::cerr, false); break;
  }
  // One stack for the whole check; an input nested too deeply for it ends
  // the run as an error.
  int status = kErrors;
  M3::RunOnLargeStack([&] { status = Check(c); }, M3::StackOverflow{"m3check: "});
  return status;
}

}  // namespace M3Check

// Running out of memory is a limit of the machine, reported as such; an
// output that did not reach its stream fails the run like a diagnostic.
int main(int argc, char** argv) {
  int status = 1;
  try {
    status = M3Check::Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::cerr << "m3check: out of memory\n";
    status = 1;
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "m3check: cannot write the standard output\n";
    status = 1;
  }
  std::cerr.flush();
  return std::cerr || status != 0 ? status : 1;
}
