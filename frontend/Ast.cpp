#include "frontend/Ast.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace M3 {

namespace {

// The interning table: open addressing over eight-byte slots that hold the
// high half of the text's hash and the symbol's number. The table is the
// one random access of lexing, so it is kept small: half a slot is empty
// at most, and a look-up reads the symbol itself only when the hashes
// agree. The slot's position is taken from the same bits, so the table
// grows without hashing any text again. Symbols live in chunks that never
// move: the pointers handed out stay valid for the whole run.
class SymbolTable {
 public:
  const Symbol* Intern(std::string_view text) {
    std::uint32_t tag = Tag(text);
    for (std::size_t i = Home(tag);; i = (i + 1) & Mask()) {
      Slot s = slots_[i];
      if (s.tag == 0) return Insert(slots_[i], tag, text);
      if (s.tag == tag && At(s.number).text == text) return &At(s.number);
    }
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;  // 0: empty
    std::uint32_t number = 0;
  };
  static constexpr std::size_t kChunkBits = 10;
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;

  std::size_t Mask() const { return slots_.size() - 1; }
  // The slot where a look-up of tag starts: its top bits, as many as the
  // table needs.
  std::size_t Home(std::uint32_t tag) const { return tag >> shift_; }
  const Symbol& At(std::uint32_t number) const { return chunks_[number >> kChunkBits][number & (kChunk - 1)]; }

  // Eight bytes at a time, each word mixed in by a multiply and rotate;
  // never 0, which marks an empty slot.
  static std::uint32_t Tag(std::string_view text) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = text.size() * kMul;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text.data() + i, 8);
      h = (std::rotl(h, 23) ^ w) * kMul;
    }
    // The last bytes one by one: a memcpy of variable length is a call.
    std::uint64_t tail = 0;
    for (std::size_t k = text.size(); k > i; --k)
      tail = tail << 8 | static_cast<unsigned char>(text[k - 1]);
    h = (std::rotl(h, 23) ^ tail) * kMul;
    return static_cast<std::uint32_t>((h ^ (h >> 29)) >> 32) | 1;
  }

  const Symbol* Insert(Slot& slot, std::uint32_t tag, std::string_view text) {
    if (count_ % kChunk == 0) chunks_.push_back(std::make_unique<Symbol[]>(kChunk));
    Symbol& sym = chunks_.back()[count_ % kChunk];
    sym.text = text;
    slot = {tag, static_cast<std::uint32_t>(count_)};
    if (++count_ * 2 > slots_.size()) Grow();
    return &sym;
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    --shift_;
    for (const Slot& s : old) {
      if (s.tag == 0) continue;
      std::size_t i = Home(s.tag);
      while (slots_[i].tag != 0) i = (i + 1) & Mask();
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  int shift_ = 32 - 10;  // 32 less the bits of a slot number
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<Symbol[]>> chunks_;
};

}  // namespace

const Symbol* Intern(std::string_view text) {
  static SymbolTable table;
  return table.Intern(text);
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
  void Fields(List<Group>& groups) {
    for (Group& g : groups) {
      Walk(g.type);
      Walk(g.dflt);
    }
  }

  void Brand(const struct Brand& b) { Walk(b.text); }

  void Stmts(StmtList& list) {
    for (Stmt* st : list) Walk(st);
  }

  void UnitChildren(Unit* u) {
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
      case NodeKind::ProcDecl:
        Walk(static_cast<ProcDecl*>(n)->sig);
        Walk(static_cast<ProcDecl*>(n)->body);
        return;
      case NodeKind::LocalDecl: return;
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
      case NodeKind::Block: {
        auto* b = static_cast<Block*>(n);
        Decls(b->decls);
        for (Revelation* r : b->revelations) Walk(r);
        Stmts(b->body);
        return;
      }
      case NodeKind::AssignStmt:
        Walk(static_cast<AssignStmt*>(n)->lhs);
        Walk(static_cast<AssignStmt*>(n)->rhs);
        return;
      case NodeKind::CallStmt: Walk(static_cast<CallStmt*>(n)->call); return;
      case NodeKind::EvalStmt: Walk(static_cast<EvalStmt*>(n)->value); return;
      case NodeKind::IfStmt: {
        auto* st = static_cast<IfStmt*>(n);
        for (IfArm& arm : st->arms) {
          Walk(arm.cond);
          Stmts(arm.body);
        }
        Stmts(st->orElse);
        return;
      }
      case NodeKind::WhileStmt:
        Walk(static_cast<WhileStmt*>(n)->cond);
        Stmts(static_cast<WhileStmt*>(n)->body);
        return;
      case NodeKind::RepeatStmt:
        Stmts(static_cast<RepeatStmt*>(n)->body);
        Walk(static_cast<RepeatStmt*>(n)->cond);
        return;
      case NodeKind::LoopStmt: Stmts(static_cast<LoopStmt*>(n)->body); return;
      case NodeKind::ReturnStmt: Walk(static_cast<ReturnStmt*>(n)->value); return;
      case NodeKind::ForStmt: {
        auto* st = static_cast<ForStmt*>(n);
        Walk(st->var);
        Walk(st->from);
        Walk(st->to);
        Walk(st->by);
        Stmts(st->body);
        return;
      }
      case NodeKind::CaseStmt: {
        auto* st = static_cast<CaseStmt*>(n);
        Walk(st->selector);
        for (CaseArm& arm : st->arms) {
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
        auto* st = static_cast<TypecaseStmt*>(n);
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
        auto* st = static_cast<TryExceptStmt*>(n);
        Stmts(st->body);
        for (Handler& h : st->handlers) {
          Walk(h.var);
          Stmts(h.body);
        }
        Stmts(st->orElse);
        return;
      }
      case NodeKind::TryFinallyStmt:
        Stmts(static_cast<TryFinallyStmt*>(n)->body);
        Stmts(static_cast<TryFinallyStmt*>(n)->finally);
        return;
      case NodeKind::RaiseStmt: Walk(static_cast<RaiseStmt*>(n)->arg); return;
      case NodeKind::WithStmt: {
        auto* st = static_cast<WithStmt*>(n);
        for (WithBinding& b : st->bindings) {
          Walk(b.var);
          Walk(b.value);
        }
        Stmts(st->body);
        return;
      }
      case NodeKind::LockStmt:
        Walk(static_cast<LockStmt*>(n)->mutex);
        Stmts(static_cast<LockStmt*>(n)->body);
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

void Walk(Node* root, NodeVisitor& visitor) { Walker(visitor).Walk(root); }

}  // namespace M3
