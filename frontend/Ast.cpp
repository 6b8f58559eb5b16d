#include "frontend/Ast.h"

#include <deque>

namespace M3 {

const Symbol* Intern(std::string_view text) {
  // The deque never moves a symbol, so the keys (views of the symbols' own
  // texts) and the returned pointers stay valid for the whole run.
  static std::deque<Symbol> symbols;
  static std::unordered_map<std::string_view, const Symbol*> table;
  auto it = table.find(text);
  if (it != table.end()) return it->second;
  const Symbol& sym = symbols.emplace_back(Symbol{std::string(text)});
  table.emplace(sym.text, &sym);
  return &sym;
}

namespace {

// The depth of the walk is that of the tree, which the parser bounds.
class Walker {
 public:
  explicit Walker(NodeVisitor& v) : v_(v) {}

  void Walk(Node* n) {
    if (n == nullptr) return;
    v_.Visit(n, VisitMode::Entry);
    Children(n);
    v_.Visit(n, VisitMode::Exit);
  }

 private:
  // Field groups and formal groups alike.
  template <class Group>
  void Fields(std::vector<Group>& groups) {
    for (Group& g : groups) {
      Walk(g.type);
      Walk(g.dflt);
    }
  }

  void Brand(const struct Brand& b) { Walk(b.text); }

  void UnitChildren(Unit* u) {
    // The identifiers of one VAR line share their type and initial value:
    // those nodes belong to the first declaration of the line.
    const VarDecl* previous = nullptr;
    for (Decl* d : u->decls) {
      const VarDecl* var = dyn_cast<VarDecl>(d);
      bool shared = var != nullptr && previous != nullptr && var->type == previous->type &&
                    var->init == previous->init;
      if (shared) {
        v_.Visit(d, VisitMode::Entry);
        v_.Visit(d, VisitMode::Exit);
      } else {
        Walk(d);
      }
      previous = var;
    }
    for (Revelation* r : u->revelations) Walk(r);
  }

  void Children(Node* n) {
    switch (n->kind) {
      case NodeKind::Unit: UnitChildren(static_cast<Unit*>(n)); return;
      case NodeKind::ConstDecl: {
        auto* d = static_cast<ConstDecl*>(n);
        Walk(d->type);
        Walk(d->value);
        return;
      }
      case NodeKind::TypeDecl: Walk(static_cast<TypeDecl*>(n)->type); return;
      case NodeKind::ExceptionDecl: Walk(static_cast<ExceptionDecl*>(n)->arg); return;
      case NodeKind::VarDecl: {
        auto* d = static_cast<VarDecl*>(n);
        Walk(d->type);
        Walk(d->init);
        return;
      }
      case NodeKind::ProcDecl: Walk(static_cast<ProcDecl*>(n)->sig); return;
      case NodeKind::Revelation: Walk(static_cast<Revelation*>(n)->type); return;
      case NodeKind::NamedType:
      case NodeKind::PredefType:
      case NodeKind::RootType:
      case NodeKind::EnumType:
      case NodeKind::NameExpr:
      case NodeKind::IntLit:
      case NodeKind::RealLit:
      case NodeKind::CharLit:
      case NodeKind::TextLit:
        return;
      case NodeKind::ArrayType: {
        auto* t = static_cast<ArrayType*>(n);
        Walk(t->index);
        Walk(t->element);
        return;
      }
      case NodeKind::PackedType: {
        auto* t = static_cast<PackedType*>(n);
        Walk(t->size);
        Walk(t->base);
        return;
      }
      case NodeKind::ObjectType: ObjectChildren(static_cast<ObjectType*>(n)); return;
      case NodeKind::ProcedureType: {
        auto* t = static_cast<ProcedureType*>(n);
        Fields(t->formals);
        Walk(t->result);
        return;
      }
      case NodeKind::RecordType: Fields(static_cast<RecordType*>(n)->fields); return;
      case NodeKind::RefType: {
        auto* t = static_cast<RefType*>(n);
        Brand(t->brand);
        Walk(t->target);
        return;
      }
      case NodeKind::SetType: Walk(static_cast<SetType*>(n)->range); return;
      case NodeKind::SubrangeType: {
        auto* t = static_cast<SubrangeType*>(n);
        Walk(t->lo);
        Walk(t->hi);
        return;
      }
      case NodeKind::OpaqueType: Walk(static_cast<OpaqueType*>(n)->bound); return;
      case NodeKind::DotExpr: Walk(static_cast<DotExpr*>(n)->base); return;
      case NodeKind::UnaryExpr: Walk(static_cast<UnaryExpr*>(n)->operand); return;
      case NodeKind::BinaryExpr: {
        auto* e = static_cast<BinaryExpr*>(n);
        Walk(e->lhs);
        Walk(e->rhs);
        return;
      }
      case NodeKind::CallExpr: {
        auto* e = static_cast<CallExpr*>(n);
        Walk(e->fn);
        for (Actual& a : e->args) Walk(a.value);
        return;
      }
      case NodeKind::IndexExpr: {
        auto* e = static_cast<IndexExpr*>(n);
        Walk(e->base);
        for (Expr* i : e->indexes) Walk(i);
        return;
      }
      case NodeKind::DerefExpr: Walk(static_cast<DerefExpr*>(n)->base); return;
      case NodeKind::ConstructorExpr: {
        auto* e = static_cast<ConstructorExpr*>(n);
        Walk(e->consType);
        for (ConsElt& c : e->elts) {
          Walk(c.value);
          Walk(c.upper);
        }
        return;
      }
      case NodeKind::TypeExpr: Walk(static_cast<TypeExpr*>(n)->denoted); return;
    }
  }

  void ObjectChildren(ObjectType* t) {
    Walk(t->super);
    Brand(t->brand);
    Fields(t->fields);
    for (Method& m : t->methods) {
      Walk(m.sig);
      Walk(m.dflt);
    }
    for (Override& o : t->overrides) Walk(o.value);
  }

  NodeVisitor& v_;
};

}  // namespace

void Walk(Node* root, NodeVisitor& visitor) { Walker(visitor).Walk(root); }

}  // namespace M3
