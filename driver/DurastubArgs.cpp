/*
 * Turns the raw arguments into one of four outcomes: options ready for a run, help, version, or a
 * usage error. The generic parser checks the line against kOptions; Parse then reads the values by
 * name, fills in defaults and applies the rules that span several options. The names it looks up
 * must match the table's spelling exactly, since values are stored under an option's full name
 * even when the short one was typed.
 */
#include "driver/DurastubArgs.h"

#include <array>
#include <sstream>

namespace DurastubArgs {
namespace {

using CommandLine::Arity;

// The array size has to follow the number of rows: one row too many does not compile, while one
// too few leaves an option with an empty name, which a bare "--" would match.
constexpr std::array<CommandLine::OptionSpec, 11> kOptions{{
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
    {"DependencyFile", "", "write a make rule naming the files read", false, Arity::Single, "FILE"},
    {"Color", "", "colour diagnostics: auto (on a terminal), always or never", false,
     Arity::Single, "WHEN"},
    {"LogFormat", "", "record the log format in FILE; refuse changes that old logs cannot survive",
     false, Arity::Single, "FILE"},
    {"AcceptLogFormat", "", "with -LogFormat: warn of such changes and record the new format", false,
     Arity::Flag, ""},
    {"DescribeLogFormat", "", "print the log format as a Markdown table; write no module", false,
     Arity::Flag, ""},
}};

constexpr CommandLine::ToolSpec kTool{"stubs", "Generate stubs for stable objects", "Aug-94",
                                      kOptions, "durastub " DURASTUB_VERSION};

std::optional<Colour> ColourOf(std::string_view when) {
  if (when == "auto") return Colour::Auto;
  if (when == "always") return Colour::Always;
  if (when == "never") return Colour::Never;
  return std::nullopt;
}

}  // namespace

const CommandLine::ToolSpec& Tool() { return kTool; }

Parsed Parse(std::span<const std::string> args) {
  CommandLine::Parsed parsed = CommandLine::Parse(kTool, args);
  // Help wins over version, and both win over any error, so a faulty line that asks for help still
  // gets it.
  if (parsed.help) return Help{};
  if (parsed.version) return Version{};
  const CommandLine::Values& v = parsed.values;
  std::optional<Colour> colour = ColourOf(v.Value("Color").value_or("auto"));
  // An earlier parser error is kept. The dereference holds because the default "auto" is valid, so
  // a failed lookup means the option was given.
  if (parsed.error.empty() && !colour)
    parsed.error = "option '-Color' takes auto, always or never, not '" + *v.Value("Color") + "'";
  if (!parsed.error.empty()) {
    std::ostringstream complaint;
    CommandLine::PrintError(kTool, parsed.error, complaint);
    return UsageError{complaint.str(), "invalid parameter"};
  }
  Options o;
  // Present here, because the table marks Object as required and its absence has already returned
  // as an error.
  o.object = *v.Value("Object");
  // With -Object Foo alone the names are StableFoo and StableFooRep; adding -ImplementationModule
  // Bar makes them Bar and BarRep.
  o.implName = v.Value("ImplementationModule").value_or("Stable" + o.object);
  o.repName = v.Value("RepModule").value_or(o.implName + "Rep");
  std::optional<std::vector<std::string>> interfaces = v.ListValue("Interfaces");
  // Not marked required in the table, so its absence is reported here, with an empty complaint.
  if (!interfaces) return UsageError{"", "need -Interfaces (-i) parameter"};
  o.compile.interfaces = std::move(*interfaces);
  o.compile.includeDirs = v.ListValue("I").value_or(std::vector<std::string>{});
  o.compile.importTable = v.Value("T").value_or("");
  o.dependencyFile = v.Value("DependencyFile");
  o.colour = *colour;
  o.logFormat = v.Value("LogFormat").value_or("");
  o.acceptLogFormat = v.Has("AcceptLogFormat");
  o.describeLogFormat = v.Has("DescribeLogFormat");
  if (o.acceptLogFormat && o.logFormat.empty())
    return UsageError{"", "-AcceptLogFormat needs -LogFormat FILE"};
  if (o.describeLogFormat && !o.logFormat.empty())
    return UsageError{"", "-DescribeLogFormat writes no file; it does not go with -LogFormat"};
  return o;
}

}  // namespace DurastubArgs
