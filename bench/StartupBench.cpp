// The typical run, where starting the process is most of the cost: the tool
// on the two examples and m3check on the module generated for acct, each
// against /bin/true and, when it is on the PATH, flatc on a one-method schema
// (C++ code with its gRPC service), all in one run. Each round runs every
// command once, in an order that turns from round to round, so that a change
// in the machine's load falls on all of them; the figures are medians over
// the rounds, the ratios medians of the ratios within a round.
//   build-bench/bench/startup_bench [-n rounds] [-d dir] [-b other-build-dir]
// The files go to a fresh directory under dir (default /dev/shm, the output in
// memory). -b adds rows for the durastub and m3check of another build, say of
// an older commit, measured in the same rounds.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Command {
  std::string label;
  fs::path dir;
  std::vector<std::string> argv;
  std::vector<double> wall, cpu, faults;  // a figure per round
};

struct Run {
  double wall = 0, cpu = 0, faults = 0;
  bool ok = false;
};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// One child in its directory, its output thrown away; posix_spawn copies
// nothing of this process, so the floor is the same for every command.
Run Spawn(const Command& c) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, c.dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : c.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Run run;
  const double start = Now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.wall = Now() - start;
  run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median over the rounds of a's time over b's in the same round.
double RatioMedian(const Command& a, const Command& b) {
  std::vector<double> r;
  for (std::size_t i = 0; i < a.wall.size() && i < b.wall.size(); ++i) r.push_back(a.wall[i] / b.wall[i]);
  return Median(r);
}

bool OnPath(const std::string& tool) {
  return std::system((tool + " --version >/dev/null 2>&1").c_str()) == 0;
}

void Copy(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 200;
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path other;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "-n")
      rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "-d")
      base = argv[i + 1];
    else if (flag == "-b")
      other = argv[i + 1];
  }
  std::string dirTemplate = (base / "durastub-startup-bench-XXXXXX").string();
  if (mkdtemp(dirTemplate.data()) == nullptr) return 1;
  const fs::path dir = dirTemplate;
  const fs::path source = DURASTUB_SOURCE_DIR;
  const fs::path runtime = source / "runtime";
  for (const char* d : {"acct", "ledger", "check", "flatc"}) fs::create_directory(dir / d);
  Copy(source / "examples/acct/Acct.i3", dir / "acct/Acct.i3");
  Copy(source / "examples/ledger/Ledger.i3", dir / "ledger/Ledger.i3");
  Copy(source / "examples/ledger/Money.i3", dir / "ledger/Money.i3");
  Copy(source / "examples/acct/Acct.i3", dir / "check/Acct.i3");
  Copy(source / "examples/acct/StableAcct.m3", dir / "check/StableAcct.m3");
  const std::string interfaces = (source / "tools/stable-interfaces.sh").string() + " " +
                                 (dir / "check").string() + " StableAcct Acct StableAcctRep";
  if (std::system(interfaces.c_str()) != 0) return 1;
  std::ofstream(dir / "flatc/acct.fbs")
      << "namespace acct;\n"
         "table DepositRequest { amount: long; }\n"
         "table BalanceReply { balance: long; }\n"
         "rpc_service Acct { Deposit(DepositRequest): BalanceReply; }\n";

  std::vector<Command> commands;
  commands.push_back({"/bin/true", dir, {"/bin/true"}, {}, {}, {}});
  auto addBuild = [&](const std::string& suffix, const std::string& durastub, const std::string& m3check) {
    commands.push_back({"durastub acct" + suffix, dir / "acct", {durastub, "-Object", "Acct", "-i", "Acct"}, {}, {}, {}});
    commands.push_back({"durastub ledger" + suffix, dir / "ledger", {durastub, "-Object", "Ledger", "-i", "Ledger"}, {}, {}, {}});
    commands.push_back({"m3check StableAcct.m3" + suffix, dir / "check",
                        {m3check, "-I", runtime.string(), "StableAcct.m3"}, {}, {}, {}});
  };
  addBuild("", DURASTUB_BINARY, M3CHECK_BINARY);
  if (!other.empty()) addBuild(" (-b)", (other / "durastub").string(), (other / "m3check").string());
  const bool flatc = OnPath("flatc");
  if (flatc)
    commands.push_back({"flatc --cpp --grpc, one method", dir / "flatc",
                        {"flatc", "--cpp", "--grpc", "-o", "out", "acct.fbs"}, {}, {}, {}});

  // A first round that is not counted: the files and the programs are in
  // the page cache from then on, and each tool has written its output once.
  for (Command& c : commands) {
    if (!Spawn(c).ok) {
      std::fprintf(stderr, "%s failed\n", c.label.c_str());
      return 1;
    }
  }
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      Command& c = commands[(k + static_cast<std::size_t>(r)) % commands.size()];
      const Run run = Spawn(c);
      if (!run.ok) {
        std::fprintf(stderr, "%s failed\n", c.label.c_str());
        return 1;
      }
      c.wall.push_back(run.wall);
      c.cpu.push_back(run.cpu);
      c.faults.push_back(run.faults);
    }
  }

  std::printf("%d rounds in %s%s\n", rounds, base.c_str(), flatc ? "" : " (flatc is not on the PATH)");
  std::printf("%-34s %10s %10s %8s %9s%s\n", "command", "wall us", "cpu us", "faults", "/ true",
              flatc ? "   / flatc" : "");
  const Command& floor = commands.front();
  const Command* flatcCommand = flatc ? &commands.back() : nullptr;
  for (const Command& c : commands) {
    std::printf("%-34s %10.0f %10.0f %8.0f %9.2f", c.label.c_str(), Median(c.wall) * 1e6,
                Median(c.cpu) * 1e6, Median(c.faults), RatioMedian(c, floor));
    if (flatcCommand != nullptr) std::printf(" %9.2f", RatioMedian(c, *flatcCommand));
    std::printf("\n");
  }
  fs::remove_all(dir);
  return 0;
}
