// Statements and calls per second of the interpreter on fixed programs: a
// loop over an array, a shallow recursion (fib) and a deep one, whose cost
// also holds the first touch of the interpreter's stack.
//   cmake -S . -B build-bench -DDURASTUB_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target interp_bench && build-bench/bench/interp_bench

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "interp/Interp.h"

namespace {

struct Workload {
  const char* name;
  const char* body;  // declarations and statements of a main module
};

constexpr Workload kWorkloads[] = {
    {"loop", "VAR s := 0; a: ARRAY [0..99] OF INTEGER;\nBEGIN\n"
             "  FOR i := 1 TO 1000000 DO a[i MOD 100] := a[(i + 1) MOD 100] + i; INC(s, a[i MOD 100] MOD 7) END\n"},
    {"fib", "PROCEDURE Fib(n: INTEGER): INTEGER =\n"
            "  BEGIN IF n < 2 THEN RETURN n ELSE RETURN Fib(n - 1) + Fib(n - 2) END END Fib;\n"
            "BEGIN\n  EVAL Fib(25)\n"},
    {"deep", "PROCEDURE D(n: INTEGER): INTEGER = BEGIN IF n = 0 THEN RETURN 0 END; RETURN D(n - 1) + 1 END D;\n"
             "BEGIN\n  FOR i := 1 TO 10 DO EVAL D(10000) END\n"},
};

}  // namespace

int main() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("interp_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::printf("%-6s %12s %10s %14s\n", "run", "steps", "cpu s", "steps/s");
  int status = 0;
  for (const Workload& w : kWorkloads) {
    std::ofstream(dir / "Main.m3") << "MODULE Main;\n" << w.body << "END Main.\n";
    M3::Interp::Options o;
    o.files = {(dir / "Main.m3").string()};
    std::ostringstream errors;
    o.errors = &errors;
    M3::Interp::Program p(o);
    if (!p.Load()) {
      std::fprintf(stderr, "%s: %s", w.name, errors.str().c_str());
      status = 1;
      continue;
    }
    double start = BenchSupport::CpuSeconds();
    M3::Interp::Outcome r = p.Run();
    double seconds = BenchSupport::CpuSeconds() - start;
    if (!r.ok()) {
      std::fprintf(stderr, "%s: %s\n", w.name, r.Report().c_str());
      status = 1;
    }
    std::printf("%-6s %12llu %10.3f %14.0f\n", w.name, static_cast<unsigned long long>(p.Steps()), seconds,
                static_cast<double>(p.Steps()) / seconds);
  }
  std::filesystem::remove_all(dir);
  return status;
}
