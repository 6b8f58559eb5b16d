#include "analysis/TypeNames.h"

namespace TypeNames {
namespace {

// Attaches a declared identifier to the constructor on the right of its
// declaration; TYPE B = A names nothing, so A's constructor keeps its name.
class NodeVisitor : public M3::NodeVisitor {
 public:
  explicit NodeVisitor(Arena& arena) : arena_(arena) {}
  void Visit(M3::Node* node, M3::VisitMode mode) override { Node(node, mode); }

 private:
  void Node(M3::Node* node, M3::VisitMode mode) {
    if (mode != M3::VisitMode::Entry) return;
    auto* decl = dyn_cast<M3::TypeDecl>(node);
    if (decl == nullptr) return;
    M3::TypeNode* rhs = decl->type;
    if (rhs == nullptr || isa<M3::NamedType>(rhs)) return;
    rhs->props.Add(arena_, decl->name.sym);
  }

  Arena& arena_;
};

class ContextClosure : public M3::UnitVisitor {
 public:
  explicit ContextClosure(Arena& arena) : arena_(arena) {}
  void VisitUnit(M3::UnitKind kind, const M3::Symbol*, M3::Unit* unit) override {
    M3::Unit* walked = M3::MapUnit(unit, kind);
    if (walked == nullptr) return;
    NodeVisitor visitor(arena_);
    // An interface declares types at its top level only: the signatures of
    // its methods, most of its tree, need not be walked.
    if (!M3::IsModule(kind)) {
      for (M3::Decl* decl : walked->decls) visitor.Visit(decl, M3::VisitMode::Entry);
      return;
    }
    M3::Walk(walked, visitor);
  }

 private:
  Arena& arena_;
};

}  // namespace

void Preprocess(M3::Context& ctx) {
  ContextClosure closure(ctx.arena);
  M3::ForEachUnit(ctx, closure, false);
  ctx.typesNamed = true;
}

}  // namespace TypeNames
