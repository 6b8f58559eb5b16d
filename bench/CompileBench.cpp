// Measures the whole front end (read, lex, parse and check) in MB/s on a
// generated interface of a few MB that holds thousands of declarations of
// every kind, and an interface that imports it and uses its names.
//   cmake -S . -B build-bench -DDURASTUB_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target compile_bench && build-bench/bench/compile_bench [MB [documented]]

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/BenchSupport.h"
#include "frontend/FrontEnd.h"

namespace {

namespace fs = std::filesystem;
using namespace BenchSupport;

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  double targetMB = argc > 1 ? std::atof(argv[1]) : 4.0;
  // "documented": each group carries the comment a library interface would.
  bool documented = argc > 2 && std::string(argv[2]) == "documented";
  std::string big = "INTERFACE Big;\nIMPORT Thread;\n";
  std::string user = "INTERFACE User;\nIMPORT Big;\n";
  int groups = 0;
  while (big.size() < targetMB * 1e6) {
    if (documented) AppendDocumentation(big, groups);
    AppendGroup(big, groups);
    AppendUse(user, groups);
    ++groups;
  }
  big += "END Big.\n";
  user += "END User.\n";

  std::string dirTemplate = (fs::temp_directory_path() / "durastub-bench-XXXXXX").string();
  if (mkdtemp(dirTemplate.data()) == nullptr) return 1;
  fs::path dir = dirTemplate;
  Write(dir / "Big.i3", big);
  Write(dir / "User.i3", user);
  double megabytes = static_cast<double>(big.size() + user.size()) / 1e6;

  double best = 1e9;
  for (int run = 0; run < 10; ++run) {
    M3::Context ctx;
    M3::CompileOptions options;
    options.interfaces = {"User"};
    options.includeDirs = {dir.string()};
    std::ostringstream errors;
    options.errors = &errors;
    double start = CpuSeconds();
    int status = M3::Compile(ctx, options);
    double seconds = CpuSeconds() - start;
    if (status != 0) {
      std::fprintf(stderr, "compile failed:\n%s", errors.str().substr(0, 2000).c_str());
      fs::remove_all(dir);
      return 1;
    }
    best = std::min(best, seconds);
  }
  fs::remove_all(dir);
  std::printf("%d groups%s, %.2f MB in two interfaces: read+lex+parse+check %.1f MB/s (best of 10, %.3f s of processor time)\n",
              groups, documented ? " with documentation" : "", megabytes, megabytes / best, best);
  return 0;
}
