// The option registry: tools register themselves and their options, the tool
// frame hands it the command line, and the tool asks for help requests,
// validation and values. One registry per process.
//
// Accepted spellings: -Name value, --Name value, -Name=value, --Name=value.
// A list option takes the arguments that follow it up to the next argument
// that begins with "-". Help: -help, --help, -h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace M3::Options {

using ToolHandle = int;

ToolHandle RegisterTool(std::string name, std::string description, std::string version,
                        bool frontEndOptions);

// A single-text option. `repeatable` lets it be given several times (its
// values are then read with ListValue).
void RegisterOption(ToolHandle tool, std::string name, std::string help, bool required,
                    bool repeatable, std::string valueName = "VALUE");

// A list option with a short form, e.g. "Interfaces" and "i".
void RegisterListOption(ToolHandle tool, std::string name, std::string shortName,
                        std::string help);

// Stores the command line (without the program name); validation comes later.
void SetCommandLine(std::vector<std::string> args);

bool HelpRequested(bool quiet);
void PrintHelp(ToolHandle tool, bool all);

// Checks the command line against the registered options. On failure writes
// one line saying what was wrong and returns false.
bool Validate(ToolHandle tool);

// The value of a single-text option; absent when not given.
std::optional<std::string> Value(std::string_view name);
// The values of a list or repeatable option; absent when not given.
std::optional<std::vector<std::string>> ListValue(std::string_view name);

// Forgets every registration and the command line (for tests).
void Reset();

}  // namespace M3::Options
