// The tool's command-line options and the inputs of a run derived from them.
// Adding an option: a field in Options, a row in the table in
// DurastubArgs.cpp, and one line in Parse that reads it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "driver/CommandLine.h"
#include "frontend/FrontEnd.h"

namespace DurastubArgs {

// When diagnostics are coloured: Auto on a terminal without NO_COLOR.
enum class Colour : unsigned char { Auto, Always, Never };

struct Options {
  std::string object;          // -Object: the interface declaring T
  std::string implName;        // -ImplementationModule, else "Stable" + object
  std::string repName;         // -RepModule, else implName + "Rep"
  M3::CompileOptions compile;  // -Interfaces (never empty), -I, -T
  std::string outputDir;       // -OutputDir: where the module goes; empty: the current directory
  std::optional<std::string> dependencyFile;  // -DependencyFile: where the make rule goes
  Colour colour = Colour::Auto;  // -Color
  std::string logFormat;       // -LogFormat: the file of the recorded log format; empty: none
  bool acceptLogFormat = false;    // -AcceptLogFormat (only with -LogFormat)
  bool describeLogFormat = false;  // -DescribeLogFormat

  // The module's file: implName + ".m3", in outputDir when given.
  std::string ModulePath() const;

  // The interface in which T's revelations are seen.
  const std::string& FirstInterface() const { return compile.interfaces.front(); }
};

// A help option was given.
struct Help {};

// A version option was given (and no help option).
struct Version {};

// The command line cannot run: `complaint` is the option parser's line
// (empty when it accepted the line), `message` the user-level error.
struct UsageError {
  std::string complaint;
  std::string message;
};

using Parsed = std::variant<Options, Help, Version, UsageError>;

// The table the command line is read against (also the help text's).
const CommandLine::ToolSpec& Tool();

Parsed Parse(std::span<const std::string> args);

}  // namespace DurastubArgs
