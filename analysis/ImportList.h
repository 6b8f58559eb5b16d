// The set of interfaces the generated module imports.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/GenCodeMethods.h"
#include "type/Type.h"

namespace ImportList {

// A set of interface names; iteration follows the order of first addition,
// so the generated IMPORT line is reproducible.
class T {
 public:
  void Add(Atom::T name);
  const std::vector<Atom::T>& Members() const { return order_; }

 private:
  std::vector<Atom::T> order_;
  // By text: the fixed names and the type model's may be atoms of two tables.
  std::unordered_set<std::string> present_;
};

T FromType(const Type::Object* t, const MethodList& methods);
void Add(T& set, Atom::T name);
// Adds every further interface whose names the module writes, in the order
// the module first writes them: the surrogates' headers and logging
// statements, then the replay procedures' reading statements.
void AddWritten(T& set, const MethodList& methods);
// Adds the interfaces that a replay procedure names for a formal of type t,
// read as `plan` says: in the variable's type text and in the statements
// that read it.
void AddReplayed(T& set, const Type::T* t, const MarshalPlan::Node* plan);
std::string ToText(const T& set);

}  // namespace ImportList
