/*
 * Collects tools and options in one process-wide registry and reads the command line against them
 * lazily. Registration and SetCommandLine only store data; the first call of Validate, Value or
 * ListValue runs Parse, which fills the value map and keeps the first error. Options must
 * therefore be registered before that first call, since later calls reuse the result until
 * SetCommandLine clears it. Help requests are answered from the raw arguments, without parsing.
 */
#include "frontend/Options.h"

#include <cstdio>
#include <map>

namespace M3::Options {
namespace {

struct Option {
  std::string name;
  std::string shortName;
  std::string help;
  bool required = false;
  bool list = false;
  bool repeatable = false;
  std::string valueName;  // shown in the help
};

struct Tool {
  std::string name;
  std::string description;
  std::string version;
};

struct Registry {
  std::vector<Tool> tools;
  std::vector<Option> options;  // in registration order
  std::vector<std::string> args;
  bool parsed = false;
  std::string error;  // the first problem found, empty when none
  // Keyed by the option's full name, even when the short form was typed. The transparent
  // comparator lets a string_view be looked up without building a string.
  std::map<std::string, std::vector<std::string>, std::less<>> values;
};

Registry& State() {
  // Built on first use, so registrations made during static initialization of other files find it
  // ready.
  static Registry registry;
  return registry;
}

bool IsHelp(std::string_view arg) { return arg == "-help" || arg == "--help" || arg == "-h"; }

// A lone "-" counts as a value. A value such as "-5" must be written inline, as -Name=-5, or it is
// taken for an option.
bool LooksLikeOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

const Option* Find(std::string_view name) {
  // An empty short name must not match: the argument "--" leaves an empty name, which would
  // otherwise select the first option without a short form.
  for (const Option& o : State().options)
    if (o.name == name || (!o.shortName.empty() && o.shortName == name)) return &o;
  return nullptr;
}

// Reads the option at args[i] and its values; returns the index after them,
// or records an error.
size_t ParseOne(Registry& r, size_t i) {
  std::string_view arg = r.args[i];
  std::string_view body = arg.substr(arg.starts_with("--") ? 2 : 1);
  std::optional<std::string> inlineValue;
  // Splits at the first "=" only: --Name=a=b gives the name "Name" and the value "a=b".
  if (size_t eq = body.find('='); eq != std::string_view::npos) {
    inlineValue = std::string(body.substr(eq + 1));
    body = body.substr(0, eq);
  }
  const Option* o = Find(body);
  if (o == nullptr) {
    r.error = "unknown option '" + std::string(arg) + "'";
    // Returning the argument count ends the loop in Parse.
    return r.args.size();
  }
  std::vector<std::string>& slot = r.values[o->name];
  if (!slot.empty() && !o->list && !o->repeatable) {
    r.error = "option '-" + o->name + "' given twice";
    return r.args.size();
  }
  size_t next = i + 1;
  if (inlineValue) slot.push_back(*inlineValue);
  // An inline value does not end a list: -i=A B C yields A, B and C.
  if (o->list) {
    while (next < r.args.size() && !LooksLikeOption(r.args[next])) slot.push_back(r.args[next++]);
  } else if (!inlineValue && next < r.args.size() && !LooksLikeOption(r.args[next])) {
    slot.push_back(r.args[next++]);
  } else if (!inlineValue) {
    r.error = "option '-" + o->name + "' needs a value";
    return r.args.size();
  }
  if (slot.empty()) r.error = "option '-" + o->name + "' needs at least one value";
  return next;
}

void Parse() {
  Registry& r = State();
  if (r.parsed) return;
  // Set before the work, so a failed parse is not repeated and its error stays for later callers.
  r.parsed = true;
  size_t i = 0;
  while (i < r.args.size() && r.error.empty()) {
    const std::string& arg = r.args[i];
    // Skipped here so that a help request is not reported as an unknown option.
    if (IsHelp(arg)) {
      ++i;
    } else if (!LooksLikeOption(arg)) {
      r.error = "unexpected argument '" + arg + "'";
    } else {
      i = ParseOne(r, i);
    }
  }
  // Checked only when no earlier error exists, so the first problem is the one reported.
  for (const Option& o : r.options)
    if (r.error.empty() && o.required && !r.values.contains(o.name))
      r.error = "missing required option '-" + o.name + "'";
}

std::string Usage(const Option& o) {
  std::string text = "-" + o.name;
  if (!o.shortName.empty()) text += ", -" + o.shortName;
  text += " " + o.valueName;
  return text;
}

}  // namespace

ToolHandle RegisterTool(std::string name, std::string description, std::string version, bool) {
  State().tools.push_back({std::move(name), std::move(description), std::move(version)});
  // The handle is the tool's index in the registry, so Reset invalidates it.
  return static_cast<ToolHandle>(State().tools.size() - 1);
}

// The handle is ignored: options are shared by all registered tools.
void RegisterOption(ToolHandle, std::string name, std::string help, bool required,
                    bool repeatable, std::string valueName) {
  State().options.push_back({std::move(name), "", std::move(help), required, false, repeatable,
                             std::move(valueName)});
}

void RegisterListOption(ToolHandle, std::string name, std::string shortName, std::string help) {
  State().options.push_back(
      {std::move(name), std::move(shortName), std::move(help), false, true, false, "NAME..."});
}

// Drops the results of an earlier parse but keeps the registrations.
void SetCommandLine(std::vector<std::string> args) {
  Registry& r = State();
  r.args = std::move(args);
  r.parsed = false;
  r.error.clear();
  r.values.clear();
}

bool HelpRequested(bool) {
  for (const std::string& arg : State().args)
    if (IsHelp(arg)) return true;
  return false;
}

void PrintHelp(ToolHandle tool, bool) {
  const Registry& r = State();
  const Tool& t = r.tools.at(static_cast<size_t>(tool));
  std::fprintf(stderr, "%s: %s (version %s)\n", t.name.c_str(), t.description.c_str(),
               t.version.c_str());
  std::fprintf(stderr, "options:\n");
  for (const Option& o : r.options) {
    std::fprintf(stderr, "  %-30s %s%s\n", Usage(o).c_str(), o.help.c_str(),
                 o.required ? " (required)" : "");
  }
  std::fprintf(stderr, "  %-30s %s\n", "-help, -h", "print this help");
  std::fflush(stderr);
}

bool Validate(ToolHandle tool) {
  Parse();
  Registry& r = State();
  if (r.error.empty()) return true;
  std::fprintf(stderr, "%s: %s\n", r.tools.at(static_cast<size_t>(tool)).name.c_str(),
               r.error.c_str());
  std::fflush(stderr);
  return false;
}

// Takes the full name only. For an option with several values this is the first one.
std::optional<std::string> Value(std::string_view name) {
  Parse();
  auto it = State().values.find(name);
  if (it == State().values.end() || it->second.empty()) return std::nullopt;
  return it->second.front();
}

std::optional<std::vector<std::string>> ListValue(std::string_view name) {
  Parse();
  auto it = State().values.find(name);
  if (it == State().values.end()) return std::nullopt;
  return it->second;
}

void Reset() { State() = Registry(); }

}  // namespace M3::Options
