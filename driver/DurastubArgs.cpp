/*
 * Turns the command line into one of four results: the options of a run, a help request, a version
 * request or a usage error. CommandLine::Parse first applies the table below; Parse then checks
 * the values that the table can't describe, fills in defaults and derives the module names. The
 * order matters: help and version win over errors, and options are built only once the error is
 * known to be empty, which is what makes the dereferences there valid.
 */
#include "driver/DurastubArgs.h"

#include <array>
#include <cctype>
#include <sstream>

#include "frontend/Token.h"

namespace DurastubArgs {
namespace {

using CommandLine::Arity;

// Parse looks values up by these names as plain text, so a name spelled differently there compiles
// and reads as not given. The array size must match the rows: a spare entry would have an empty
// name and match a bare "--". Only Object is marked required; a missing Interfaces is reported by
// Parse with its own message.
constexpr std::array<CommandLine::OptionSpec, 13> kOptions{{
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
    {"OutputDir", "", "write the module in DIR instead of the current directory", false,
     Arity::Single, "DIR"},
    {"DependencyFile", "", "write a make rule naming the files read", false, Arity::Single, "FILE"},
    {"Color", "", "colour diagnostics: auto (on a terminal), always or never", false,
     Arity::Single, "WHEN"},
    {"LogFormat", "", "record the log format in FILE; refuse changes that old logs cannot survive",
     false, Arity::Single, "FILE"},
    {"AcceptLogFormat", "", "with -LogFormat: warn of such changes and record the new format", false,
     Arity::Flag, ""},
    {"DescribeLogFormat", "", "print the log format as a Markdown table; write no module", false,
     Arity::Flag, ""},
    {"WordSize", "", "bits of INTEGER on the target: 32 (the default) or 64", false, Arity::Single,
     "BITS"},
}};

// The non-empty last field is what enables "-version". DURASTUB_VERSION must be a string literal,
// since it is joined to the text before it.
constexpr CommandLine::ToolSpec kTool{"stubs", "Generate stubs for stable objects", "Aug-94",
                                      kOptions, "durastub " DURASTUB_VERSION};

// The words are matched exactly, so "Always" is refused; Parse turns the empty result into an
// error.
std::optional<Colour> ColourOf(std::string_view when) {
  if (when == "auto") return Colour::Auto;
  if (when == "always") return Colour::Always;
  if (when == "never") return Colour::Never;
  return std::nullopt;
}

// Relies on the keywords being contiguous in Tok, with both ends included.
bool IsReservedWord(std::string_view name) {
  for (auto k = static_cast<int>(M3::Tok::FirstKeyword); k <= static_cast<int>(M3::Tok::LastKeyword); ++k)
    if (M3::Spelling(static_cast<M3::Tok>(k)) == name) return true;
  return false;
}

// Why a unit name taken from option `option` cannot be one; empty when it can:
// the name becomes a file name and the generated module's text.
std::string NameProblem(std::string_view option, const std::string& name) {
  const std::string takes = "option '-" + std::string(option) + "' takes ";
  // "Acct.i3" gets the hint "-Object Acct". A bare ".i3" has no name to suggest and falls through
  // to the identifier check.
  if (option == "Object" && name.size() > 3 && name.ends_with(".i3"))
    return takes + "an interface name, not a file: -Object " + name.substr(0, name.size() - 3);
  // The cast is needed because isalpha is undefined for negative char values.
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  bool identifier = !name.empty() && letter(name[0]);
  for (char c : name)
    identifier = identifier && (letter(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '_');
  if (!identifier) return takes + "a Modula-3 identifier, not '" + name + "'";
  if (IsReservedWord(name)) return takes + "a Modula-3 identifier, not the reserved word " + name;
  return "";
}

}  // namespace

const CommandLine::ToolSpec& Tool() { return kTool; }

// Adds a slash only where needed: "out" and "out/" both give "out/StableAcct.m3".
std::string Options::ModulePath() const {
  const std::string file = implName + ".m3";
  if (outputDir.empty()) return file;
  return outputDir + (outputDir.ends_with('/') ? "" : "/") + file;
}

Parsed Parse(std::span<const std::string> args) {
  CommandLine::Parsed parsed = CommandLine::Parse(kTool, args);
  // Must come before the error is looked at: "-help" alone also leaves a missing "-Object" in
  // parsed.error.
  if (parsed.help) return Help{};
  if (parsed.version) return Version{};
  const CommandLine::Values& v = parsed.values;
  // An absent option is checked as its default, "auto", which ColourOf accepts. So a failure means
  // the option was given, and the message can dereference its value. The word size below follows
  // the same pattern.
  std::optional<Colour> colour = ColourOf(v.Value("Color").value_or("auto"));
  if (parsed.error.empty() && !colour)
    parsed.error = "option '-Color' takes auto, always or never, not '" + *v.Value("Color") + "'";
  std::optional<int> wordSize = M3::WordSizeOf(v.Value("WordSize").value_or("32"));
  if (parsed.error.empty() && !wordSize)
    parsed.error = "option '-WordSize' takes 32 or 64, not '" + *v.Value("WordSize") + "'";
  // Only names that were given are checked. As in the checks above, an earlier error is kept, so
  // the user sees the first problem.
  for (std::string_view name : {"Object", "ImplementationModule", "RepModule"})
    if (parsed.error.empty() && v.Value(name)) parsed.error = NameProblem(name, *v.Value(name));
  if (!parsed.error.empty()) {
    std::ostringstream complaint;
    CommandLine::PrintError(kTool, parsed.error, complaint);
    return UsageError{complaint.str(), "invalid parameter"};
  }
  Options o;
  // Present here, because the parser reports a missing required option as an error. With "-Object
  // Acct" alone the names become StableAcct and StableAcctRep; with "-ImplementationModule Foo" as
  // well, the latter becomes FooRep.
  o.object = *v.Value("Object");
  o.implName = v.Value("ImplementationModule").value_or("Stable" + o.object);
  o.repName = v.Value("RepModule").value_or(o.implName + "Rep");
  std::optional<std::vector<std::string>> interfaces = v.ListValue("Interfaces");
  // A list that was given holds at least one value, since the parser refuses an empty one;
  // FirstInterface depends on that.
  if (!interfaces) return UsageError{"", "need -Interfaces (-i) parameter"};
  o.compile.interfaces = std::move(*interfaces);
  o.compile.includeDirs = v.ListValue("I").value_or(std::vector<std::string>{});
  o.compile.importTable = v.Value("T").value_or("");
  o.compile.wordSize = *wordSize;
  o.outputDir = v.Value("OutputDir").value_or("");
  o.dependencyFile = v.Value("DependencyFile");
  o.colour = *colour;
  // Empty can stand for "not given" because the parser refuses empty values.
  o.logFormat = v.Value("LogFormat").value_or("");
  o.acceptLogFormat = v.Has("AcceptLogFormat");
  o.describeLogFormat = v.Has("DescribeLogFormat");
  // These combinations are beyond the table, so the complaint stays empty and only the message is
  // reported.
  if (o.acceptLogFormat && o.logFormat.empty())
    return UsageError{"", "-AcceptLogFormat needs -LogFormat FILE"};
  if (o.describeLogFormat && !o.logFormat.empty())
    return UsageError{"", "-DescribeLogFormat writes no file; it does not go with -LogFormat"};
  return o;
}

}  // namespace DurastubArgs
