// Measures lexing and lexing+parsing in MB/s on a generated interface of a
// few MB that holds declarations of every kind.
//   cmake -S . -B build-bench -DDURASTUB_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target parse_bench && build-bench/bench/parse_bench [MB]

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bench/BenchSupport.h"
#include "base/Arena.h"
#include "frontend/Diagnostics.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "frontend/Source.h"

namespace {

std::string Generate(std::size_t bytes) {
  std::string text = "INTERFACE Bench;\nIMPORT Thread;\n";
  for (int n = 0; text.size() < bytes; ++n) BenchSupport::AppendGroup(text, n);
  return text + "END Bench.\n";
}

// The best of a few rounds, in CPU time of this process: other work on the
// machine then disturbs the figure less.
template <class F>
double BestSeconds(int rounds, F run) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    double start = BenchSupport::CpuSeconds();
    run();
    best = std::min(best, BenchSupport::CpuSeconds() - start);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  double mb = argc > 1 ? std::atof(argv[1]) : 4.0;
  std::string text = Generate(static_cast<std::size_t>(mb * 1e6));
  double size = static_cast<double>(text.size()) / 1e6;
  // One context for every round: its trees stay until the end.
  M3::Context ctx;
  std::uint32_t file = ctx.sources.Add("Bench.i3", text);
  std::ostringstream messages;

  std::size_t tokens = 0;
  double lex = BestSeconds(5, [&] {
    M3::Diagnostics diags(ctx.sources, messages);
    std::vector<M3::Pragma> pragmas;
    M3::Lexer lexer(ctx.sources, ctx.symbols, file, diags, &pragmas);
    tokens = 0;
    while (lexer.Next().kind != M3::Tok::Eof) ++tokens;
  });
  std::size_t decls = 0;
  double parse = BestSeconds(5, [&] {
    M3::Diagnostics diags(ctx.sources, messages);
    M3::Unit* unit = M3::ParseUnit(ctx, file, diags);
    decls = unit == nullptr ? 0 : unit->decls.size();
  });
  if (!messages.str().empty()) {
    std::fprintf(stderr, "unexpected messages:\n%s", messages.str().c_str());
    return 1;
  }
  std::printf("input %.2f MB, %zu tokens, %zu declarations\n", size, tokens, decls);
  std::printf("lex:         %8.1f MB/s\n", size / lex);
  std::printf("lex + parse: %8.1f MB/s\n", size / parse);
  return 0;
}
