// libFuzzer target for the whole run: the bytes are an interface, written to
// a private temporary folder as I.i3 (I the name after INTERFACE, else D)
// and run as `durastub -Object I -i I`. Every input must end in a module or
// in a reported error: a crash, a hang, a sanitizer report, an internal error
// or another status is a finding. Whenever the run writes a module, the
// module checker must accept it against the runtime (the interfaces it is
// compiled against written beside it); a rejection is a finding too. Then
// a short round trip runs in the interpreter (a few logged calls, replayed
// whole and cut): a difference or a run-time error is a finding, unless its
// message holds a line of roundtrip-known-faults.txt.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/Main.h"
#include "frontend/Context.h"
#include "frontend/FrontEnd.h"
#include "frontend/LargeStack.h"
#include "roundtrip/RoundTrip.h"

namespace {

namespace fs = std::filesystem;

// The interface's name as the input spells it; D when it names none a file
// could carry.
std::string InterfaceName(std::string_view text) {
  std::size_t at = text.find("INTERFACE");
  if (at == std::string_view::npos) return "D";
  at += 9;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  std::string name;
  while (at < text.size() && name.size() < 64 &&
         (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
    name += text[at++];
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return "D";
  return name;
}

void Write(const std::string& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

[[noreturn]] void Finding(const std::string& what, const std::string& detail) {
  std::cerr << "finding: " << what << "\n" << detail << "\n";
  std::abort();
}

// The module and the two interfaces it is compiled against must check.
void CheckModule(const std::string& intf, const std::string& messages) {
  const std::string module = "Stable" + intf;
  const std::string rep = module + "Rep";
  Write(module + ".i3", "INTERFACE " + module + ";\nIMPORT " + rep + ";\nTYPE T <: " + rep +
                            ".Public;\nEND " + module + ".\n");
  Write(rep + ".i3", "INTERFACE " + rep + " = StableRep(" + intf + ") END " + rep + ".\n");
  std::ostringstream errors;
  M3::CompileOptions options;
  options.interfaces = {module + ".m3"};
  options.includeDirs = {DURASTUB_RUNTIME_MODEL};
  options.errors = &errors;
  int result = 0;
  {
    M3::Context ctx;
    M3::RunOnLargeStack([&] { result = M3::Compile(ctx, options); });
  }
  if (result < 0) {
    std::ifstream in(module + ".m3");
    std::ostringstream text;
    text << in.rdbuf();
    Finding("the module checker rejects the module", errors.str() + "\n" + text.str() + "\n" + messages);
  }
}

// The messages of the emitter's known faults (roundtrip-known-faults.txt:
// a line each, `#` lines and blank lines aside).
const std::vector<std::string>& KnownFaults() {
  static const std::vector<std::string> faults = [] {
    std::vector<std::string> lines;
    std::ifstream in(DURASTUB_ROUNDTRIP_KNOWN_FAULTS);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
  }();
  return faults;
}

void CheckRoundTrip(const std::vector<std::string>& args, const std::string& module) {
  RoundTrip::Options o;
  o.generated = true;
  o.calls = 4;
  o.cuts = 16;
  o.runtimeDir = DURASTUB_RUNTIME_MODEL;
  o.durastub = args;
  std::ostringstream out, err;
  if (RoundTrip::Run(o, out, err) == RoundTrip::kHold) return;
  for (const std::string& fault : KnownFaults())
    if (err.str().find(fault) != std::string::npos) return;
  std::ifstream in(module);
  std::ostringstream text;
  text << in.rdbuf();
  Finding("the round trip fails", err.str() + "\n" + text.str());
}

}  // namespace

// The folder is made here but entered only with the first input: a -jobs or
// -fork parent runs none, so its fuzz-N.log files stay where it was started.
// Findings are written there too (libFuzzer writes them relative to the
// working directory): unless the command line says where, the prefix is the
// starting folder. The folder goes at a normal exit; after a crash it keeps
// the files of the input.
static std::string privateDir;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  privateDir = (fs::temp_directory_path() / "durastub-fuzz-XXXXXX").string();
  if (mkdtemp(privateDir.data()) == nullptr) {
    std::perror("durastub fuzz: private folder");
    std::exit(1);
  }
  std::atexit([] {
    std::error_code error;
    fs::remove_all(privateDir, error);
    if (error) std::cerr << "durastub fuzz: " << privateDir << ": " << error.message() << "\n";
  });
  for (int i = 1; i < *argc; ++i)
    if (std::string_view((*argv)[i]).starts_with("-artifact_prefix=")) return 0;
  static std::vector<char*> args;
  static std::string prefix;
  prefix = "-artifact_prefix=" + (fs::current_path() / "").string();
  args.assign(*argv, *argv + *argc);
  args.push_back(prefix.data());
  args.push_back(nullptr);
  *argv = args.data();
  ++*argc;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool entered = chdir(privateDir.c_str()) == 0;
  if (!entered) {
    std::perror("durastub fuzz: private folder");
    std::exit(1);
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string intf = InterfaceName(text);
  const std::vector<std::string> files = {intf + ".i3", "Stable" + intf + ".m3",
                                          "Stable" + intf + ".i3", "Stable" + intf + "Rep.i3"};
  Write(files[0], text);
  std::ostringstream out, err;
  const std::vector<std::string> args = {"-Object", intf, "-i", intf};
  const int status = Main::Run(args, out, err);
  if (status != 0 && status != 1) Finding("exit status " + std::to_string(status), err.str());
  const bool written = fs::exists(files[1]);
  if (status == 1 && written) Finding("a failed run wrote a module", err.str());
  if (status == 0 && !written) Finding("a run reported success without a module", err.str());
  if (written) {
    CheckModule(intf, err.str());
    CheckRoundTrip(args, files[1]);
  }
  for (const std::string& f : files) std::remove(f.c_str());
  return 0;
}
