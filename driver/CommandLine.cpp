/*
 * Matches arguments against a tool's option table and gathers values, flags and the first problem
 * into one Parsed. Parse hands that object to a Parser, which fills it by reference: Run walks the
 * arguments, and One consumes an option with its values and returns the index to go on from. A
 * non-empty error is the stop signal these steps share. PrintHelp draws its option lines from the
 * same table, so the help follows a change to the table.
 */
#include "driver/CommandLine.h"

#include <ostream>

namespace CommandLine {
namespace {

bool IsHelp(std::string_view arg) { return arg == "-help" || arg == "--help" || arg == "-h"; }

bool IsVersion(const ToolSpec& tool, std::string_view arg) {
  return !tool.versionLine.empty() && (arg == "-version" || arg == "--version");
}

// A lone "-" or an empty argument counts as a value. A negative number such as -5 counts as an
// option, so it can be given only inline, as -Name=-5.
bool LooksLikeOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// The guard on empty short names matters for a bare "--", whose body is empty: without it the
// first option lacking a short name would match. The result points into the tool's table.
const OptionSpec* Find(const ToolSpec& tool, std::string_view name) {
  for (const OptionSpec& o : tool.options)
    if (o.name == name || (!o.shortName.empty() && o.shortName == name)) return &o;
  return nullptr;
}

class Parser {
 public:
  Parser(const ToolSpec& tool, std::span<const std::string> args, Parsed& out)
      : tool_(tool), args_(args), out_(out) {}

  void Run() {
    std::size_t i = 0;
    while (i < args_.size() && out_.error.empty()) {
      const std::string& arg = args_[i];
      if (IsHelp(arg)) {
        out_.help = true;
        ++i;
      } else if (IsVersion(tool_, arg)) {
        out_.version = true;
        ++i;
      } else if (!LooksLikeOption(arg)) {
        out_.error = "unexpected argument '" + arg + "'";
      } else {
        i = One(i);
      }
    }
    // Help and version are seen anywhere, also after a rejected argument.
    for (; i < args_.size(); ++i) {
      out_.help = out_.help || IsHelp(args_[i]);
      out_.version = out_.version || IsVersion(tool_, args_[i]);
    }
    // Reports the first missing option in table order, and none when an earlier error stands.
    for (const OptionSpec& o : tool_.options)
      if (out_.error.empty() && o.required && !out_.values.Has(o.name))
        out_.error = "missing required option '-" + std::string(o.name) + "'";
  }

 private:
  // Reads the option at args[i] and its values; returns the index after them.
  std::size_t One(std::size_t i) {
    std::string_view arg = args_[i];
    std::string_view body = arg.substr(arg.starts_with("--") ? 2 : 1);
    std::optional<std::string> inlineValue;
    // The split is at the first '=', so -Name=a=b gives "a=b", and -Name= gives an empty value
    // that still counts as given.
    if (std::size_t eq = body.find('='); eq != std::string_view::npos) {
      inlineValue = std::string(body.substr(eq + 1));
      body = body.substr(0, eq);
    }
    const OptionSpec* o = Find(tool_, body);
    if (o == nullptr) return Fail(i, "unknown option '" + std::string(arg) + "'");
    const std::string name(o->name);
    if (o->arity == Arity::Flag) {
      if (inlineValue) return Fail(i, "option '-" + name + "' takes no value");
      if (out_.values.Has(name)) return Fail(i, "option '-" + name + "' given twice");
      // Creating the empty entry is what makes Has true for a flag; Value still returns nothing
      // for it.
      out_.values.Slot(name);
      return i + 1;
    }
    std::vector<std::string>& slot = out_.values.Slot(name);
    // Repeatable and List options add to the same slot when given again.
    if (!slot.empty() && o->arity == Arity::Single)
      return Fail(i, "option '-" + name + "' given twice");
    std::size_t next = i + 1;
    if (inlineValue) slot.push_back(*inlineValue);
    // An inline value does not end a list: -Name=A B C yields A, B and C.
    if (o->arity == Arity::List) {
      while (next < args_.size() && !LooksLikeOption(args_[next])) slot.push_back(args_[next++]);
    } else if (!inlineValue && next < args_.size() && !LooksLikeOption(args_[next])) {
      slot.push_back(args_[next++]);
    } else if (!inlineValue) {
      return Fail(i, "option '-" + name + "' needs a value");
    }
    if (slot.empty()) out_.error = "option '-" + name + "' needs at least one value";
    return next;
  }

  // Going on at i + 1 lets Run still see a help option there: for a Single option, "-Name -help"
  // records a missing value and sets help too.
  std::size_t Fail(std::size_t i, std::string error) {
    out_.error = std::move(error);
    return i + 1;
  }

  const ToolSpec& tool_;
  std::span<const std::string> args_;
  Parsed& out_;
};

std::string Usage(const OptionSpec& o) {
  std::string text = "-" + std::string(o.name);
  if (!o.shortName.empty()) text += ", -" + std::string(o.shortName);
  if (!o.valueName.empty()) text += " " + std::string(o.valueName);
  return text;
}

// The usage padded to a column of 30, as printf's "%-30s" would.
std::string Line(std::string usage, std::string_view help) {
  if (usage.size() < 30) usage.resize(30, ' ');
  return "  " + usage + " " + std::string(help);
}

}  // namespace

std::optional<std::string> Values::Value(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.front();
}

// A flag that was given yields an empty vector, not an absent one.
std::optional<std::vector<std::string>> Values::ListValue(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

Parsed Parse(const ToolSpec& tool, std::span<const std::string> args) {
  Parsed parsed;
  Parser(tool, args, parsed).Run();
  return parsed;
}

void PrintHelp(const ToolSpec& tool, std::ostream& out) {
  out << tool.name << ": " << tool.description << " (version " << tool.version << ")\n";
  out << "options:\n";
  for (const OptionSpec& o : tool.options)
    out << Line(Usage(o), o.help) << (o.required ? " (required)" : "") << "\n";
  out << Line("-help, -h", "print this help") << "\n";
  if (!tool.versionLine.empty())
    out << Line("-version", "print the version: " + std::string(tool.versionLine)) << "\n";
  out.flush();
}

void PrintError(const ToolSpec& tool, std::string_view error, std::ostream& out) {
  out << tool.name << ": " << error << "\n";
  out.flush();
}

}  // namespace CommandLine
