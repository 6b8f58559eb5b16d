// Runs emission code into a string-backed printer of width 75; whole modules
// as the driver writes them, and their check with m3check.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/CheckGenerated.h"
#include "tests/support/TempDir.h"
#include "../type/TypeFixtures.h"
#include "emit/GenModuleCode.h"
#include "analysis/ImportList.h"
#include "prettyprint/PrettyPrinter.h"

namespace Emit {

using namespace Fixture;

inline std::string Emitted(const std::function<void(PrettyPrinter::T&)>& section) {
  PrettyPrinter::StringWriter w;
  PrettyPrinter::T pp(w, 75);
  section(pp);
  pp.Close();
  return w.Text();
}

// The statements for one value, written where a surrogate body puts them:
// inside a block at column 2, the last line ended by the caller.
inline std::string Marshal(const Type::T* type, bool write, const char* value = "x_arg") {
  const std::string text = Emitted([&](PrettyPrinter::T& pp) {
    pp.BeginBlock(2);
    GenModuleCode::PutLine(pp, "BEGIN");
    GenModuleCode::MarshalTypedVal(pp, value, type, write, 0);
    pp.EndBlock();
    pp.NewLine(0, true);
  });
  return text.substr(std::string("BEGIN\n").size());
}

inline ImportList::MethodEntry Entry(const char* name, Type::Signature sig) {
  return ImportList::MethodEntry{A(name), std::move(sig)};
}

inline Type::Signature NoArgs() { return Sig({}, nullptr, NoRaises()); }

inline Type::OpenArray* OpenOf(const Type::T* element, int dimensions) {
  auto* a = OpenArrayOf(element);
  a->openDimensions = dimensions;
  a->refArray = RefTo(a);
  return a;
}

// Open arrays of k dimensions as the conversion builds them: each level is an
// open array of the next.
inline Type::OpenArray* Open(const Type::T* element, int k) {
  Type::OpenArray* a = OpenOf(element, 1);
  for (int d = 2; d <= k; ++d) a = OpenOf(a, d);
  return a;
}

// The whole module as the driver writes it.
inline std::string WholeModule(const std::string& implName, const Type::Qid& object,
                               const std::string& repName, const ImportList::MethodList& methods,
                               const ImportList::T& imports) {
  return Emitted([&](PrettyPrinter::T& pp) {
    GenModuleCode::Module(pp, object, implName, repName, methods, imports);
  });
}

inline ImportList::T Imports(std::initializer_list<const char*> names) {
  ImportList::T imports;
  for (const char* n : names) ImportList::Add(imports, A(n));
  return imports;
}

// Checks the module text `module`, generated as implName from object with
// the representation module implName + "Rep", in a directory that holds the
// interfaces (file name to text) it was generated from.
inline void ExpectModuleChecks(const std::string& id, const std::string& implName,
                               const Type::Qid& object, const std::string& module,
                               const std::map<std::string, std::string>& interfaces) {
  TestSupport::TempDir dir;
  for (const auto& [name, text] : interfaces) dir.Write(name, text);
  dir.Write(implName + ".m3", module);
  TestSupport::ExpectGeneratedChecks("emit/" + id, dir.path(), implName,
                                     Atom::ToText(object.intf), implName + "Rep");
}

class EmitTest : public testing::Test {
 protected:
  const Type::Qid obj{A("Obj"), A("T")};
};

}  // namespace Emit
