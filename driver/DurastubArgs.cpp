#include "driver/DurastubArgs.h"

#include <array>
#include <sstream>

namespace DurastubArgs {
namespace {

using CommandLine::Arity;

constexpr std::array<CommandLine::OptionSpec, 6> kOptions{{
    {"Object", "", "name of object interface", true, Arity::Single, "NAME"},
    {"ImplementationModule", "", "name of module containing implementation of stable subtype",
     false, Arity::Single, "NAME"},
    {"RepModule", "", "name of module containing the instatiation of the StableRep module.", false,
     Arity::Single, "NAME"},
    {"Interfaces", "i", "interfaces to compile; the first is searched for the object type", false,
     Arity::List, "NAME..."},
    {"I", "", "directory searched for interfaces, before the current one", false,
     Arity::Repeatable, "DIR"},
    {"T", "", "import table naming the directory of each unit", false, Arity::Single, "FILE"},
}};

constexpr CommandLine::ToolSpec kTool{"stubs", "Generate stubs for stable objects", "Aug-94",
                                      kOptions};

}  // namespace

const CommandLine::ToolSpec& Tool() { return kTool; }

Parsed Parse(std::span<const std::string> args) {
  CommandLine::Parsed parsed = CommandLine::Parse(kTool, args);
  if (parsed.help) return Help{};
  if (!parsed.error.empty()) {
    std::ostringstream complaint;
    CommandLine::PrintError(kTool, parsed.error, complaint);
    return UsageError{complaint.str(), "invalid parameter"};
  }
  const CommandLine::Values& v = parsed.values;
  Options o;
  o.object = *v.Value("Object");
  o.implName = v.Value("ImplementationModule").value_or("Stable" + o.object);
  o.repName = v.Value("RepModule").value_or(o.implName + "Rep");
  std::optional<std::vector<std::string>> interfaces = v.ListValue("Interfaces");
  if (!interfaces) return UsageError{"", "need -Interfaces (-i) parameter"};
  o.compile.interfaces = std::move(*interfaces);
  o.compile.includeDirs = v.ListValue("I").value_or(std::vector<std::string>{});
  o.compile.importTable = v.Value("T").value_or("");
  return o;
}

}  // namespace DurastubArgs
