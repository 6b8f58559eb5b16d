// The program's spine: the command line read into options, the run on
// them, and the one place where user-level errors are caught and reported.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "driver/DurastubArgs.h"

namespace Main {

// The whole run for a command line (without the program name): the version
// and a log format's description go to out, every diagnostic to err, coloured when the -Color option asks
// for it or, by default, when `colourTerminal` says err is a terminal that
// takes colour; returns the exit status, 0 when the module was generated (or
// the version printed), 1 after a reported error. The tool, the tests, the
// benchmarks and the fuzz targets all enter here.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        bool colourTerminal = false);

// The work procedure: compiles the interfaces, finds and checks the object
// type and writes the module. 0 when the module was generated, 1 after a
// reported error.
int DoRun(const DurastubArgs::Options& options, std::ostream& out, std::ostream& err);

}  // namespace Main
