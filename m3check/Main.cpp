// m3check: reads and checks Modula-3 units with durastub's front end, finding
// imports as durastub does (the -I directories, the current directory, an
// import table, the built-in interfaces).
//
//   m3check [-I DIR]... [-T FILE] FILE...
//
// Exit status: 0 when every unit checks (nothing is printed), 1 after the
// located diagnostics of the units, 2 for a command line that is not
// understood (with the usage).
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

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
    "usage: m3check [-I DIR]... [-T FILE] FILE...\n"
    "Checks Modula-3 interfaces (.i3), modules (.m3) and generic ones (.ig, .mg).\n"
    "  -I DIR   search DIR for imported interfaces, before the current directory (repeatable)\n"
    "  -T FILE  an import table: lines '@DIR' followed by the unit files found there\n"
    "Exit status: 0 when everything checks, 1 after diagnostics, 2 for a usage error.\n";

struct Command {
  M3::CompileOptions options;  // units to compile (.i3, .m3, .mg) and the search
  std::vector<std::string> generics;  // .ig and .mg files, read on their own
};

struct UsageError {
  std::string message;
};

bool HasSuffix(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && s.ends_with(suffix);
}

void AddFile(Command& c, const std::string& file) {
  if (HasSuffix(file, ".ig") || HasSuffix(file, ".mg")) {
    c.generics.push_back(file);
  } else if (HasSuffix(file, ".i3") || HasSuffix(file, ".m3")) {
    c.options.interfaces.push_back(file);
  } else {
    throw UsageError{"'" + file + "' is not a unit file (.i3, .ig, .m3, .mg)"};
  }
}

// False when only help was asked for.
bool Parse(const std::vector<std::string>& args, Command& c) {
  bool filesOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (filesOnly || a.empty() || a[0] != '-') {
      AddFile(c, a);
    } else if (a == "--") {
      filesOnly = true;
    } else if (a == "-h" || a == "-help" || a == "--help") {
      return false;
    } else if (a == "-I" || a == "-T") {
      if (i + 1 == args.size()) throw UsageError{"option " + a + " needs a value"};
      const std::string& value = args[++i];
      if (a == "-I") {
        c.options.includeDirs.push_back(value);
      } else {
        if (!c.options.importTable.empty()) throw UsageError{"option -T given twice"};
        c.options.importTable = value;
      }
    } else {
      throw UsageError{"unknown option '" + a + "'"};
    }
  }
  if (c.options.interfaces.empty() && c.generics.empty()) throw UsageError{"no file to check"};
  return true;
}

// A generic unit cannot be checked without its actuals; on its own it is
// read for its syntax and its heading. Its instances check the rest.
bool CheckGeneric(M3::Context& ctx, const std::string& file, M3::Diagnostics& diags) {
  M3::SourceText text;
  std::string why;
  if (!M3::Units::ReadFile(file, text, why) || !ctx.sources.Fits(text.view().size())) {
    diags.Error(M3::Pos{}, "cannot read " + M3::Quoted(file));
    return false;
  }
  std::uint32_t source = ctx.sources.Add(file, std::move(text));
  M3::Unit* u = M3::ParseUnit(ctx, source, diags);
  if (u == nullptr) return false;
  const bool isInterface = HasSuffix(file, ".ig");
  const M3::UnitKind kind = isInterface ? M3::UnitKind::GenericInterface : M3::UnitKind::GenericModule;
  if (u->unitKind != kind) {
    diags.Error(u->name.pos, M3::Quoted(file) + " must hold a generic " +
                                 (isInterface ? "interface" : "module"));
    return false;
  }
  const std::filesystem::path path(file);
  if (u->name.sym->text != path.stem().string()) {
    diags.Error(u->name.pos, "unit name " + M3::Quoted(u->name.sym->text) + " does not match its file name " +
                                 M3::Quoted(path.filename().string()));
    return false;
  }
  return true;
}

int Check(const Command& c) {
  M3::Context ctx;
  bool ok = true;
  M3::Diagnostics diags(ctx.sources, std::cerr);
  try {
    M3::RunOnLargeStack([&] {
      for (const std::string& g : c.generics) ok = CheckGeneric(ctx, g, diags) && ok;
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
  try {
    if (!Parse(args, c)) {
      std::cout << kUsageText;
      return kChecked;
    }
  } catch (const UsageError& e) {
    std::cerr << "m3check: " << e.message << "\n" << kUsageText;
    return kUsage;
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
