/*
 * Drives a visitor over the syntax tree and spells standard types and operators as source text.
 * The free Walk wraps the visitor in a short-lived Walker, whose own Walk brackets a node's
 * children between an Entry and an Exit call; Children picks the child fields by node kind and
 * calls back into Walk, so the recursion is mutual. Only fields that hold written parts of the
 * tree are followed, while links filled in by the checker are left out. The walk keeps no state
 * but the visitor reference, so anything gathered on the way belongs to the visitor.
 */
#include "frontend/Ast.h"

#include <vector>

namespace M3 {
namespace {

// The depth of the walk is that of the tree, which the parser bounds.
class Walker {
 public:
  explicit Walker(NodeVisitor& v) : v_(v) {}

  void Walk(Node* n) {
    // Optional children are NIL in the tree (no ELSE value, no BY, no initial value), so the
    // callers pass their fields on unchecked.
    if (n == nullptr) return;
    v_.Visit(n, VisitMode::Entry);
    // The child fields are read after the Entry call, so a child pointer that the visitor changes
    // on entry is the one walked. Visit returns nothing, so a visitor cannot skip a subtree; it
    // has to ignore the calls between Entry and Exit.
    Children(n);
    v_.Visit(n, VisitMode::Exit);
  }

 private:
  // Field groups and formal groups alike.
  template <class Group>
  void Fields(List<Group>& groups) {
    // The type is walked once per group, not once per name: a, b: T gives one visit of T. The
    // names are Idents, not nodes, and `derived` is left out because it may point to a type owned
    // elsewhere.
    for (Group& g : groups) {
      Walk(g.type);
      Walk(g.dflt);
    }
  }

  // The word struct is needed in the parameter: inside this class, plain Brand names the method.
  void Brand(const struct Brand& b) { Walk(b.text); }

  void Stmts(StmtList& list) {
    for (Stmt* st : list) Walk(st);
  }

  void UnitChildren(Unit* u) {
    // Declarations and revelations sit in separate lists, so every declaration is visited before
    // the first revelation, even where the source mixes them.
    Decls(u->decls);
    for (Revelation* r : u->revelations) Walk(r);
    Walk(u->body);
  }

  void Decls(List<Decl*>& decls) {
    // The identifiers of one VAR line share their type and initial value:
    // those nodes belong to the first declaration of the line.
    const VarDecl* previous = nullptr;
    for (Decl* d : decls) {
      const VarDecl* var = dyn_cast<VarDecl>(d);
      // Sharing is judged by pointer, against the declaration directly before.
      bool shared = var != nullptr && previous != nullptr && var->type == previous->type &&
                    var->init == previous->init;
      if (shared) {
        // For VAR a, b: T := e the calls are a, T, e, then b alone: b still gets its Entry and
        // Exit, but T and e are not visited a second time.
        v_.Visit(d, VisitMode::Entry);
        v_.Visit(d, VisitMode::Exit);
      } else {
        Walk(d);
      }
      // This becomes NIL after a declaration of another kind, which ends the run of shared
      // variables.
      previous = var;
    }
  }


  void Children(Node* n) {
    // There is no default, and each kind has a case. A kind added without one would be visited
    // itself, but its children would be silently passed over.
    switch (n->kind) {
      case NodeKind::Unit: UnitChildren(cast<Unit>(n)); return;
      case NodeKind::ConstDecl: {
        auto* d = cast<ConstDecl>(n);
        Walk(d->type);
        Walk(d->value);
        return;
      }
      case NodeKind::TypeDecl: Walk(cast<TypeDecl>(n)->type); return;
      case NodeKind::ExceptionDecl: Walk(cast<ExceptionDecl>(n)->arg); return;
      case NodeKind::VarDecl: {
        auto* d = cast<VarDecl>(n);
        Walk(d->type);
        Walk(d->init);
        return;
      }
      case NodeKind::ProcDecl:
        Walk(cast<ProcDecl>(n)->sig);
        Walk(cast<ProcDecl>(n)->body);
        return;
      // The type of a local is the checker's link to a node owned elsewhere, so it is not a child.
      case NodeKind::LocalDecl: return;
      case NodeKind::Revelation: Walk(cast<Revelation>(n)->type); return;
      // `resolved` is not followed: in TYPE L = REF L it leads back to the REF node, and the walk
      // would not end.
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
        auto* t = cast<ArrayType>(n);
        Walk(t->index);
        Walk(t->element);
        return;
      }
      case NodeKind::PackedType: {
        auto* t = cast<PackedType>(n);
        Walk(t->size);
        Walk(t->base);
        return;
      }
      case NodeKind::ObjectType: ObjectChildren(cast<ObjectType>(n)); return;
      case NodeKind::ProcedureType: {
        auto* t = cast<ProcedureType>(n);
        Fields(t->formals);
        Walk(t->result);
        return;
      }
      case NodeKind::RecordType: Fields(cast<RecordType>(n)->fields); return;
      case NodeKind::RefType: {
        auto* t = cast<RefType>(n);
        Brand(t->brand);
        Walk(t->target);
        return;
      }
      case NodeKind::SetType: Walk(cast<SetType>(n)->range); return;
      // `base` is the checker's and stays out; only the written bounds are children.
      case NodeKind::SubrangeType: {
        auto* t = cast<SubrangeType>(n);
        Walk(t->lo);
        Walk(t->hi);
        return;
      }
      // `decl` points back to the declaration that holds this node, so following it would recurse
      // forever. Revelations are reached through the unit or block that lists them.
      case NodeKind::OpaqueType: Walk(cast<OpaqueType>(n)->bound); return;
      case NodeKind::DotExpr: Walk(cast<DotExpr>(n)->base); return;
      case NodeKind::UnaryExpr: Walk(cast<UnaryExpr>(n)->operand); return;
      case NodeKind::BinaryExpr: {
        auto* e = cast<BinaryExpr>(n);
        Walk(e->lhs);
        Walk(e->rhs);
        return;
      }
      case NodeKind::CallExpr: {
        auto* e = cast<CallExpr>(n);
        Walk(e->fn);
        for (Actual& a : e->args) Walk(a.value);
        return;
      }
      case NodeKind::IndexExpr: {
        auto* e = cast<IndexExpr>(n);
        Walk(e->base);
        for (Expr* i : e->indexes) Walk(i);
        return;
      }
      case NodeKind::DerefExpr: Walk(cast<DerefExpr>(n)->base); return;
      case NodeKind::ConstructorExpr: {
        auto* e = cast<ConstructorExpr>(n);
        Walk(e->consType);
        for (ConsElt& c : e->elts) {
          // For a set element 1..5 value is 1 and upper is 5; for a single element upper is NIL
          // and adds no visit.
          Walk(c.value);
          Walk(c.upper);
        }
        return;
      }
      case NodeKind::TypeExpr: Walk(cast<TypeExpr>(n)->denoted); return;
      case NodeKind::Block: {
        auto* b = cast<Block>(n);
        Decls(b->decls);
        for (Revelation* r : b->revelations) Walk(r);
        Stmts(b->body);
        return;
      }
      case NodeKind::AssignStmt:
        Walk(cast<AssignStmt>(n)->lhs);
        Walk(cast<AssignStmt>(n)->rhs);
        return;
      case NodeKind::CallStmt: Walk(cast<CallStmt>(n)->call); return;
      case NodeKind::EvalStmt: Walk(cast<EvalStmt>(n)->value); return;
      case NodeKind::IfStmt: {
        auto* st = cast<IfStmt>(n);
        // IF a THEN S ELSIF b THEN T ELSE U is visited as a, S, b, T, U.
        for (IfArm& arm : st->arms) {
          Walk(arm.cond);
          Stmts(arm.body);
        }
        // An empty ELSE and a missing one look alike in the walk.
        Stmts(st->orElse);
        return;
      }
      case NodeKind::WhileStmt:
        Walk(cast<WhileStmt>(n)->cond);
        Stmts(cast<WhileStmt>(n)->body);
        return;
      case NodeKind::RepeatStmt:
        // The body goes first because UNTIL follows it in the source, the reverse of WHILE.
        Stmts(cast<RepeatStmt>(n)->body);
        Walk(cast<RepeatStmt>(n)->cond);
        return;
      case NodeKind::LoopStmt: Stmts(cast<LoopStmt>(n)->body); return;
      case NodeKind::ReturnStmt: Walk(cast<ReturnStmt>(n)->value); return;
      case NodeKind::ForStmt: {
        auto* st = cast<ForStmt>(n);
        Walk(st->var);
        Walk(st->from);
        Walk(st->to);
        Walk(st->by);
        Stmts(st->body);
        return;
      }
      case NodeKind::CaseStmt: {
        auto* st = cast<CaseStmt>(n);
        Walk(st->selector);
        for (CaseArm& arm : st->arms) {
          // With the labels 1, 3..5 the visits are 1, 3, 5, as hi is NIL for the single label.
          for (CaseLabel& l : arm.labels) {
            Walk(l.lo);
            Walk(l.hi);
          }
          Stmts(arm.body);
        }
        Stmts(st->orElse);
        return;
      }
      case NodeKind::TypecaseStmt: {
        auto* st = cast<TypecaseStmt>(n);
        Walk(st->selector);
        for (TypecaseArm& arm : st->arms) {
          for (TypeNode* t : arm.types) Walk(t);
          Walk(arm.var);
          Stmts(arm.body);
        }
        Stmts(st->orElse);
        return;
      }
      case NodeKind::TryExceptStmt: {
        auto* st = cast<TryExceptStmt>(n);
        Stmts(st->body);
        // The exception names of a handler are QualIds, not nodes, so a visitor must read them
        // from the TryExceptStmt itself.
        for (Handler& h : st->handlers) {
          Walk(h.var);
          Stmts(h.body);
        }
        Stmts(st->orElse);
        return;
      }
      case NodeKind::TryFinallyStmt:
        Stmts(cast<TryFinallyStmt>(n)->body);
        Stmts(cast<TryFinallyStmt>(n)->finally);
        return;
      case NodeKind::RaiseStmt: Walk(cast<RaiseStmt>(n)->arg); return;
      case NodeKind::WithStmt: {
        auto* st = cast<WithStmt>(n);
        // Each name comes just before its own value: WITH a = x, b = y gives a, x, b, y.
        for (WithBinding& b : st->bindings) {
          Walk(b.var);
          Walk(b.value);
        }
        Stmts(st->body);
        return;
      }
      case NodeKind::LockStmt:
        Walk(cast<LockStmt>(n)->mutex);
        Stmts(cast<LockStmt>(n)->body);
        return;
      case NodeKind::ExitStmt: return;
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

// A NIL root makes no calls at all.
void Walk(Node* root, NodeVisitor& visitor) { Walker(visitor).Walk(root); }

const char* PredefText(Predef p) {
  switch (p) {
    case Predef::Integer: return "INTEGER";
    case Predef::Cardinal: return "CARDINAL";
    case Predef::Boolean: return "BOOLEAN";
    case Predef::Char: return "CHAR";
    case Predef::Real: return "REAL";
    case Predef::LongReal: return "LONGREAL";
    case Predef::Extended: return "EXTENDED";
    case Predef::Refany: return "REFANY";
    case Predef::Address: return "ADDRESS";
    case Predef::Root: return "ROOT";
    case Predef::UntracedRoot: return "UNTRACED ROOT";
    case Predef::Null: return "NULL";
    case Predef::Text: return "TEXT";
    case Predef::Mutex: return "MUTEX";
    case Predef::Longint: return "LONGINT";
    case Predef::Widechar: return "WIDECHAR";
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "?";
}

// The spelling does not identify the operator: Add and Plus both give "+", Sub and Minus both give
// "-".
const char* OpText(Op op) {
  switch (op) {
    case Op::Or: return "OR";
    case Op::And: return "AND";
    case Op::Not: return "NOT";
    case Op::Eq: return "=";
    case Op::Ne: return "#";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::In: return "IN";
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Concat: return "&";
    case Op::Mul: return "*";
    case Op::Slash: return "/";
    case Op::Div: return "DIV";
    case Op::Mod: return "MOD";
    case Op::Plus: return "+";
    case Op::Minus: return "-";
  }
  return "?";
}

}  // namespace M3
