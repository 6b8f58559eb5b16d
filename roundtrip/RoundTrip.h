// The crash-and-replay round trip of a generated module: random logged
// calls of a stable object in the interpreter, the replay of their log into
// a fresh object, and the replay of every cut of the log.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace RoundTrip {

constexpr int kHold = 0;
constexpr int kDiffers = 1;
constexpr int kRefused = 2;

struct Options {
  int calls = 50;
  std::uint64_t seed = 1;
  bool allCuts = false;       // -cuts all
  std::size_t cuts = 0;       // -cuts N; 0 with !allCuts: every cut of a short log, else kSampledCuts
  bool generated = false;     // -generated: the module is there already; durastub does not run
  std::size_t flips = 0;      // -flips N: a measure of N logs with one bit flipped (reported, not required)
  std::string runtimeDir;     // the runtime's units; empty: the installed or the source tree's
  std::vector<std::string> durastub;  // durastub's arguments
};

// Logs up to this long are cut after every byte unless -cuts says otherwise.
constexpr std::size_t kAllCutsUpTo = 2000;
constexpr std::size_t kSampledCuts = 400;

// Runs the round trip in the current directory. Progress and the last line
// go to out, diagnostics and the first difference to err. Returns kHold,
// kDiffers (a difference, a run-time error) or kRefused (durastub refused
// the input, or the program does not load).
int Run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace RoundTrip
