/*
 * Matches an argument list against a tool's option table and formats the help and error lines for
 * that table. Parse hands the arguments to a Parser, whose Run walks them once from left to right
 * and passes each option to One, which stores its values in the shared Parsed. The first problem
 * goes into the error field, and a non-empty error is also what stops the walk. After that only
 * help and version are still looked for, and required options are checked last, so the caller must
 * look at help and version before the error.
 */
#include "driver/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <vector>

namespace CommandLine {
namespace {

bool IsHelp(std::string_view arg) { return arg == "-help" || arg == "--help" || arg == "-h"; }

// Without a version line "-version" is no special word: it goes on to the table and is normally
// reported as unknown.
bool IsVersion(const ToolSpec& tool, std::string_view arg) {
  return !tool.versionLine.empty() && (arg == "-version" || arg == "--version");
}

// A lone "-" and an empty argument count as values. One relies on the length check here when it
// strips the dashes.
bool LooksLikeOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// Names match exactly, case included, so "-i" and "-I" can be different options. The test for an
// empty short name keeps a bare "--", whose name is empty, from matching an option that has none.
const OptionSpec* Find(const ToolSpec& tool, std::string_view name) {
  for (const OptionSpec& o : tool.options)
    if (o.name == name || (!o.shortName.empty() && o.shortName == name)) return &o;
  return nullptr;
}

// Edits (insertions, deletions, substitutions, two neighbours swapped) from
// a to b, letters compared without case.
std::size_t Distance(std::string_view a, std::string_view b) {
  auto same = [&](std::size_t i, std::size_t j) {
    return std::tolower(static_cast<unsigned char>(a[i])) == std::tolower(static_cast<unsigned char>(b[j]));
  };
  const std::size_t width = b.size() + 1;
  // d[i * width + j] is the distance between the first i letters of a and the first j of b. Row 0
  // and column 0 stand for the empty prefix, so the table has at least one cell and d.back() is
  // valid even for two empty strings.
  std::vector<std::size_t> d((a.size() + 1) * width);
  for (std::size_t i = 0; i <= a.size(); ++i) d[i * width] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t& here = d[i * width + j];
      here = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1,
                       d[(i - 1) * width + j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      // Two swapped neighbours cost one edit instead of two substitutions: "Ojbect" is at distance
      // 1 from "Object".
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
        here = std::min(here, d[(i - 2) * width + j - 2] + 1);
    }
  }
  return d.back();
}

// The one option whose name is close to `name` (a third of its letters
// changed at most, never all of them), or empty when none or several are.
std::string_view Suggestion(const ToolSpec& tool, std::string_view name) {
  std::string_view found;
  int close = 0;
  for (const OptionSpec& o : tool.options) {
    for (std::string_view candidate : {o.name, o.shortName}) {
      if (candidate.empty()) continue;
      const std::size_t d = Distance(name, candidate);
      // For "Object" the limit is 6 / 3 = 2 edits. For a one-letter option the distance must be
      // below 1, so it is suggested only when the case alone differs, as "-T" for "-t".
      if (d < candidate.size() && d <= std::max<std::size_t>(1, candidate.size() / 3)) {
        found = o.name;
        ++close;
      }
    }
  }
  return close == 1 ? found : std::string_view{};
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
    // Checked only when nothing else went wrong, so an earlier problem is not hidden by a missing
    // option. "-help" alone still sets this error.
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
    // Only the first "=" separates, so "-T=a=b" gives option T the value "a=b".
    if (std::size_t eq = body.find('='); eq != std::string_view::npos) {
      inlineValue = std::string(body.substr(eq + 1));
      body = body.substr(0, eq);
    }
    const OptionSpec* o = Find(tool_, body);
    if (o == nullptr) {
      std::string error = "unknown option '" + std::string(arg) + "'";
      if (std::string_view close = Suggestion(tool_, body); !close.empty())
        error += "; did you mean '-" + std::string(close) + "'?";
      return Fail(i, error);
    }
    const std::string name(o->name);
    if (o->arity == Arity::Flag) {
      if (inlineValue) return Fail(i, "option '-" + name + "' takes no value");
      if (out_.values.Has(name)) return Fail(i, "option '-" + name + "' given twice");
      // The empty slot is the whole record of a flag: Has finds it, while Value still returns
      // nothing.
      out_.values.Slot(name);
      return i + 1;
    }
    // The slot is shared by all occurrences of the option, so repeatable and list options append
    // to what is already there. Only a Single option is refused when the slot already holds a
    // value.
    std::vector<std::string>& slot = out_.values.Slot(name);
    if (!slot.empty() && o->arity == Arity::Single)
      return Fail(i, "option '-" + name + "' given twice");
    std::size_t next = i + 1;
    if (inlineValue) slot.push_back(*inlineValue);
    // A list keeps collecting after an inline value: "-i=Acct Money" gives Acct and Money. In the
    // branches below, a value that begins with "-" is accepted only in the "=" form.
    if (o->arity == Arity::List) {
      while (next < args_.size() && !LooksLikeOption(args_[next])) slot.push_back(args_[next++]);
    } else if (!inlineValue && next < args_.size() && !LooksLikeOption(args_[next])) {
      slot.push_back(args_[next++]);
    } else if (!inlineValue) {
      return Fail(i, "option '-" + name + "' needs a value");
    }
    // The values are consumed by now, so these two errors return next rather than go through Fail.
    if (slot.empty()) out_.error = "option '-" + name + "' needs at least one value";
    // An empty value names no file and no unit: "-LogFormat=" must not pass
    // for a run without the option.
    if (std::find(slot.begin(), slot.end(), std::string()) != slot.end())
      out_.error = "option '-" + name + "' has an empty value";
    return next;
  }

  // Records the error and steps over the option alone, so that Run's last scan still sees a
  // "-help" standing where a value was expected.
  std::size_t Fail(std::size_t i, std::string error) {
    out_.error = std::move(error);
    return i + 1;
  }

  // The parser owns none of these; they must outlive it, as they do for the temporary in Parse.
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
  // Only short texts are resized, because resize would cut a longer one; that one pushes its help
  // text to the right instead.
  if (usage.size() < 30) usage.resize(30, ' ');
  return "  " + usage + " " + std::string(help);
}

}  // namespace

// Gives the first value when there are several, and nothing for a flag, even one that was given;
// use Has for flags.
std::optional<std::string> Values::Value(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.front();
}

std::optional<std::vector<std::string>> Values::ListValue(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// A rejected line is reported in the result's error, next to the values read before the problem.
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
