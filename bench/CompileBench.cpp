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

#include "frontend/FrontEnd.h"

namespace {

namespace fs = std::filesystem;

// One group of declarations; n makes the names unique.
void AppendGroup(std::string& out, int n) {
  std::string i = std::to_string(n);
  out += "CONST Max" + i + " = 16_FF * " + i + " - 1; Name" + i + " = \"entry\\t\" & \"" + i +
         "\"; Ratio" + i + " = 1.5D0 / 3.0D0;\n"
         "  Bits" + i + " = BITSIZE(ADDRESS) + BYTESIZE(ARRAY [0.." + i + "] OF CHAR);\n"
         "  Warm" + i + " = Colors" + i + "{Color" + i + ".Red..Color" + i + ".Green};\n"
         "  Zeros" + i + " = ARRAY [0 .. 7] OF INTEGER{0, ..}; Mid" + i + " = (Max" + i + " DIV 2) MOD 7;\n"
         "(* a comment (* nested *) about group " + i + " *)\n"
         "TYPE Color" + i + " = {Red, Green, Blue, Cyan};\n"
         "  Colors" + i + " = SET OF Color" + i + ";\n"
         "  Small" + i + " = BITS 16 FOR [0 .. Max" + i + "];\n"
         "  List" + i + " = REF RECORD next: List" + i + "; val: INTEGER := 0; tag: TEXT END;\n"
         "  Matrix" + i + " = ARRAY [1..4], Color" + i + " OF LONGREAL;\n"
         "  Public" + i + " <: Thread.Mutex;\n"
         "  T" + i + " = Public" + i + " BRANDED \"T" + i + "\" OBJECT\n"
         "    owner: TEXT;  <* LL = mu *>\n"
         "    count, limit: CARDINAL := 10;\n"
         "    hue := Color" + i + ".Blue;\n"
         "  METHODS\n"
         "    post(READONLY e: ARRAY OF Small" + i + "; VAR b: LONGINT): BOOLEAN RAISES {Failed" + i + "};\n"
         "    close(c: Color" + i + " := Color" + i + ".Red; VALUE n := 0) RAISES ANY;\n"
         "  OVERRIDES\n"
         "    post := Post" + i + ";\n"
         "  END;\n"
         "  Handler" + i + " = PROCEDURE (t: T" + i + "; READONLY m: Matrix" + i + "): List" + i + ";\n"
         "EXCEPTION Failed" + i + "(TEXT);\n"
         "REVEAL Public" + i + " <: Thread.Mutex;\n"
         "VAR default" + i + ": T" + i + " := NIL;\n"
         "PROCEDURE Post" + i + "(self: T" + i + "; READONLY e: ARRAY OF Small" + i +
         "; VAR b: LONGINT): BOOLEAN RAISES {Failed" + i + "};\n";
}

void AppendUse(std::string& out, int n) {
  std::string i = std::to_string(n);
  out += "CONST U" + i + " = Big.Max" + i + " + Big.Bits" + i + "; V" + i + " = Big.Color" + i + ".Cyan;\n"
         "TYPE S" + i + " = Big.T" + i + " OBJECT extra: Big.Small" + i + " END;\n"
         "PROCEDURE P" + i + "(x: Big.List" + i + " := NIL; h: Big.Handler" + i + " := NIL) RAISES {Big.Failed" + i +
         "};\n";
}

// The prose that documents a group in a typical library interface: about as
// many bytes of comment as of declarations.
void AppendDocumentation(std::string& out, int n) {
  std::string i = std::to_string(n);
  out += "\n(* Group " + i + ". A \"T" + i + "\" is a handle on one open account of the ledger. Its\n"
         "   methods are called with the monitor \"mu\" locked; \"post\" appends an entry\n"
         "   of whole and fractional amounts and answers whether the balance stays\n"
         "   within its limit, raising \"Failed" + i + "\" with a description otherwise.\n"
         "   \"close\" ends the account; later calls of any method are checked\n"
         "   runtime errors. The colours classify entries for reports: \"Red\" marks\n"
         "   a debit, \"Green\" a credit, \"Blue\" and \"Cyan\" internal transfers.\n"
         "   A \"Handler" + i + "\" is called once for every matrix of rates that a\n"
         "   reconciliation produces, and returns the list of entries to repost,\n"
         "   or NIL. The constants size the buffers that the implementation keeps\n"
         "   per account; they are not part of the stable state. *)\n";
}

// The processor time of the process: a loaded machine does not count
// against the front end.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
    int status = M3::Compile(ctx, options, 7, 0, 1);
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
