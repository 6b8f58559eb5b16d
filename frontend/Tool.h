// The tool frame: registers the front end's own options, takes the command
// line, creates the compilation context and runs the tool's worker on it.
#pragma once

#include <string>
#include <vector>

#include "frontend/FrontEnd.h"

namespace M3::Tool {

class Worker {
 public:
  virtual ~Worker() = default;
  virtual int Work(Context& ctx) = 0;
};

// Registers "Interfaces" (-i), "I" (search directories) and "T" (import
// table) for the tool, once.
void RegisterFrontEndOptions(int tool);

// Runs the worker once with a fresh context; returns its status.
int Run(const std::vector<std::string>& args, Worker& worker, bool flag);

// The compile step over the interfaces and search options of the command line.
int Compile(Context& ctx, int a, int b, int c);

}  // namespace M3::Tool
