// libFuzzer target for the lexer, the parser and the tree walk, built by the
// preset build-fuzz (README says how to run it for hours). Every input must
// end in a unit or in an error message, never in a crash, a hang or a
// sanitizer report.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "frontend/Ast.h"
#include "frontend/Context.h"
#include "frontend/Diagnostics.h"
#include "frontend/Parser.h"
#include "frontend/Source.h"

namespace {

class CountingVisitor : public M3::NodeVisitor {
 public:
  void Visit(M3::Node*, M3::VisitMode mode) override { depth += mode == M3::VisitMode::Entry ? 1 : -1; }
  long depth = 0;
};

}  // namespace

// Each input gets a context of its own, freed with everything it read and
// made before the next one: the loop runs in constant memory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  M3::Context ctx;
  std::uint32_t file =
      ctx.sources.Add("F.i3", std::string_view(reinterpret_cast<const char*>(data), size));
  std::ostringstream messages;
  M3::Diagnostics diags(ctx.sources, messages);
  M3::Unit* unit = nullptr;
  try {
    unit = M3::ParseUnit(ctx, file, diags);
  } catch (M3::TooManyErrors&) {
    return 0;
  }
  if (unit == nullptr && diags.ErrorCount() == 0) std::abort();  // a failure must be reported
  if (unit != nullptr) {
    CountingVisitor v;
    M3::Walk(unit, v);
    if (v.depth != 0) std::abort();
  }
  return 0;
}
