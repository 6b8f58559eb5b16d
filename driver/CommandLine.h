// A command line read against a table of options, as a value: nothing is
// registered anywhere, so every run (and every test) parses its own.
//
// Accepted spellings: -Name value, --Name value, -Name=value, --Name=value.
// A list option takes the arguments that follow it up to the next argument
// that begins with "-". Help: -help, --help, -h, anywhere on the line; the
// version likewise: -version, --version (when the tool has a version line).
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CommandLine {

enum class Arity : unsigned char {
  Single,      // one value, given once
  Repeatable,  // one value per occurrence, in order
  List,        // the values that follow, up to the next option
  Flag,        // no value; given or not
};

struct OptionSpec {
  std::string_view name;
  std::string_view shortName;  // empty: none
  std::string_view help;
  bool required;
  Arity arity;
  std::string_view valueName;  // shown in the help
};

struct ToolSpec {
  std::string_view name;
  std::string_view description;
  std::string_view version;
  std::span<const OptionSpec> options;  // in the order of the help text
  std::string_view versionLine = {};    // "-version" prints it; empty: no such option
};

// The values given, by option name.
class Values {
 public:
  // The value of a single-text option; absent when not given.
  std::optional<std::string> Value(std::string_view name) const;
  // The values of a list or repeatable option; absent when not given.
  std::optional<std::vector<std::string>> ListValue(std::string_view name) const;

  bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }
  // The values of an option, made empty when it was not given yet.
  std::vector<std::string>& Slot(std::string_view name) { return values_[std::string(name)]; }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

struct Parsed {
  bool help = false;    // a help option was given (the rest is parsed all the same)
  bool version = false; // likewise a version option
  std::string error;    // the first problem found, without the tool's name; empty when none
  Values values;
};

Parsed Parse(const ToolSpec& tool, std::span<const std::string> args);

// The help text: the tool line, one line per option, the help and version options.
void PrintHelp(const ToolSpec& tool, std::ostream& out);

// The one line that reports a rejected command line: "tool: error".
void PrintError(const ToolSpec& tool, std::string_view error, std::ostream& out);

}  // namespace CommandLine
