// m3roundtrip: runs durastub, then checks in the interpreter that the log of
// random calls of the generated stable object replays the same calls, and
// that every cut of the log replays exactly the calls complete before it.
//
//   m3roundtrip [-calls N] [-seed S] [-cuts all|N] [-generated] [-runtime DIR] [-flips N] -- DURASTUB-ARGUMENTS...
//
// Exit status: 0 when the round trip holds, 1 at the first difference (or
// run-time error), 2 when durastub refuses the input or for a usage error.
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "roundtrip/RoundTrip.h"

namespace {

constexpr const char* kUsage =
    "usage: m3roundtrip [-calls N] [-seed S] [-cuts all|N] [-generated] [-runtime DIR] [-flips N] -- "
    "DURASTUB-ARGUMENTS...\n"
    "Runs durastub in the current folder, logs N random calls of the generated stable object\n"
    "in the interpreter, replays the log and every cut of it, and compares the calls.\n"
    "  -calls N      the number of logged calls (default 50)\n"
    "  -seed S       the seed of the random calls and arguments (default 1)\n"
    "  -cuts all|N   cut the log after every byte, or at N sampled lengths (default: every\n"
    "                byte of a log up to 2000 bytes, else 400 samples)\n"
    "  -generated    the module is there already: do not run durastub, take the names\n"
    "                and search options from its arguments\n"
    "  -runtime DIR  the stable-storage runtime's units (default: the installed runtime)\n"
    "  -flips N      also replay N copies of the log with one random bit flipped and report\n"
    "                how their replays end (a measure: it does not change the status)\n"
    "Exit status: 0 when the round trip holds, 1 at the first difference, 2 when durastub\n"
    "refuses the input or for a usage error.\n";

bool Number(const std::string& s, std::uint64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The installed runtime beside the program, else the source tree's.
std::string DefaultRuntime() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = exe.parent_path().parent_path() / "share" / "durastub" / "runtime";
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
  }
  return DURASTUB_RUNTIME_SOURCE;
}

int Usage(const std::string& message) {
  std::cerr << "m3roundtrip: " << message << "\n" << kUsage;
  return RoundTrip::kRefused;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  RoundTrip::Options o;
  std::size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "-help" || a == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "-generated") {
      o.generated = true;
      continue;
    }
    if (a != "-calls" && a != "-seed" && a != "-cuts" && a != "-runtime" && a != "-flips") return Usage("unknown option '" + a + "'");
    if (i + 1 == args.size()) return Usage("option " + a + " needs a value");
    const std::string& v = args[++i];
    std::uint64_t n = 0;
    if (a == "-runtime") {
      o.runtimeDir = v;
    } else if (a == "-cuts" && v == "all") {
      o.allCuts = true;
    } else if (!Number(v, n) || (a != "-seed" && (n == 0 || n > 1000000))) {
      return Usage("option " + a + " needs a number" + (a == "-seed" ? "" : " from 1 to 1000000") + ", not '" + v + "'");
    } else if (a == "-calls") {
      o.calls = static_cast<int>(n);
    } else if (a == "-seed") {
      o.seed = n;
    } else if (a == "-flips") {
      o.flips = static_cast<std::size_t>(n);
    } else {
      o.cuts = static_cast<std::size_t>(n);
    }
  }
  if (i == args.size()) return Usage("the durastub arguments must follow '--'");
  o.durastub.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (o.durastub.empty()) return Usage("no durastub arguments after '--'");
  if (o.runtimeDir.empty()) o.runtimeDir = DefaultRuntime();
  return RoundTrip::Run(o, std::cout, std::cerr);
}
