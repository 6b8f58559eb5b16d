// Runs the built tool on generated interfaces whose object type has many
// update methods with mixed argument kinds, and reports wall time, processor
// time and peak memory of the child per size, the growth between the first
// and the last size and, when protoc is on the PATH, the ratio to protoc's
// parse step alone on a schema of the same shape (one service, one request
// message per method with the same five fields).
//   cmake -S . -B build-bench -G Ninja -DDURASTUB_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench && build-bench/bench/end_to_end_bench [-d dir] [-b tool] [methods...]
// The files go to a fresh directory under dir (default: the temporary
// directory). The module's fsync waits for the disk; a directory in memory
// (-d /dev/shm) leaves the disk out. -b runs another build of the tool, say
// one of an older commit, for a comparison in the same conditions.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Interface(int methods) {
  std::string text =
      "INTERFACE Big;\n\n<* STABLE UPDATE METHODS ANY *>\n\nTYPE\n"
      "  Color = {Red, Green, Blue};\n"
      "  Ints = ARRAY OF INTEGER;\n"
      "  Pair = RECORD a: INTEGER; b: TEXT END;\n"
      "  T = OBJECT\n  METHODS\n";
  for (int i = 0; i < methods; ++i) {
    text += "    update" + std::to_string(i) +
            "(count: INTEGER; label: TEXT; color: Color; values: Ints; pair: Pair)";
    text += i % 2 == 0 ? ": BOOLEAN;\n" : ";\n";
  }
  return text + "  END;\n\nEND Big.\n";
}

std::string Proto(int methods) {
  std::string text =
      "syntax = \"proto3\";\npackage big;\n\n"
      "enum Color { RED = 0; GREEN = 1; BLUE = 2; }\n"
      "message Pair { int64 a = 1; string b = 2; }\n"
      "message Done { bool ok = 1; }\n\n";
  for (int i = 0; i < methods; ++i) {
    const std::string n = std::to_string(i);
    text += "message Update" + n + "Request" +
            " { int64 count = 1; string label = 2; Color color = 3; repeated int64 values = 4; "
            "Pair pair = 5; }\n";
  }
  text += "\nservice T {\n";
  for (int i = 0; i < methods; ++i) {
    const std::string n = std::to_string(i);
    text += "  rpc Update" + n + "(Update" + n + "Request) returns (Done);\n";
  }
  return text + "}\n";
}

struct Run {
  double wall = 0;
  double cpu = 0;
  long peakKb = 0;
  bool ok = false;
};

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// One child in dir with its standard output discarded; wait4 gives its own
// resources. fresh, when given, is removed first: the tool would otherwise
// find its module unchanged and only compare it.
Run Spawn(const fs::path& dir, const std::vector<std::string>& argv, const fs::path& fresh) {
  if (!fresh.empty()) fs::remove(dir / fresh);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) std::_Exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    execvp(args[0], args.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  return {wall.count(), Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// The best of a few runs: other work on the machine disturbs it least.
Run Best(const fs::path& dir, const std::vector<std::string>& argv, int rounds,
         const fs::path& fresh = {}) {
  Run best;
  best.wall = 1e9;
  best.cpu = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const Run run = Spawn(dir, argv, fresh);
    if (!run.ok) return run;
    best.wall = std::min(best.wall, run.wall);
    best.cpu = std::min(best.cpu, run.cpu);
    best.peakKb = std::max(best.peakKb, run.peakKb);
    best.ok = true;
  }
  return best;
}

bool HaveProtoc() { return std::system("protoc --version >/dev/null 2>&1") == 0; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  fs::path base = fs::temp_directory_path();
  std::string tool = DURASTUB_BINARY;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-d" && i + 1 < argc)
      base = argv[++i];
    else if (std::string(argv[i]) == "-b" && i + 1 < argc)
      tool = argv[++i];
    else
      sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {2000, 20000};
  std::string dirTemplate = (base / "durastub-e2e-bench-XXXXXX").string();
  if (mkdtemp(dirTemplate.data()) == nullptr) return 1;
  const fs::path dir = dirTemplate;
  const bool protoc = HaveProtoc();
  constexpr int kRounds = 7;
  int status = 0;
  std::vector<double> walls, cpus;
  for (int n : sizes) {
    std::ofstream(dir / "Big.i3", std::ios::binary) << Interface(n);
    const Run run = Best(dir, {tool, "-Object", "Big", "-i", "Big"}, kRounds,
                         "StableBig.m3");
    if (!run.ok) {
      std::fprintf(stderr, "durastub failed at %d methods\n", n);
      status = 1;
      break;
    }
    const auto bytes = fs::file_size(dir / "StableBig.m3");
    walls.push_back(run.wall);
    cpus.push_back(run.cpu);
    std::printf("%7d methods  %6.1f MB module  wall %7.4f s  cpu %7.4f s  %6.2f us/method  peak %6.1f MB",
                n, static_cast<double>(bytes) / 1e6, run.wall, run.cpu, run.wall / n * 1e6,
                static_cast<double>(run.peakKb) / 1024.0);
    if (protoc) {
      std::ofstream(dir / "big.proto", std::ios::binary) << Proto(n);
      const Run p = Best(dir, {"protoc", "--descriptor_set_out=/dev/null", "big.proto"}, 3);
      if (p.ok)
        std::printf("  protoc parse %7.4f s  ratio %.3f", p.wall, run.wall / p.wall);
      else
        std::printf("  protoc failed");
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  if (walls.size() >= 2)
    std::printf("growth %d -> %d methods: wall x%.2f, cpu x%.2f\n", sizes.front(), sizes.back(),
                walls.back() / walls.front(), cpus.back() / cpus.front());
  fs::remove_all(dir);
  return status;
}
