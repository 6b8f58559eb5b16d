/*
 * Parses small interfaces and walks their trees with a visitor that records each entry and exit,
 * then checks the recorded lists. The first test walks a whole unit and checks the number of nodes
 * of several kinds, that no node comes twice and that a child lies between its parent's entry and
 * exit. The second sets a link by hand and shows that a walk goes to owned children only.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SyntaxTestSupport.h"

namespace M3 {
namespace {

using Testing::Interface;
using Testing::Parsed;
using Testing::ParseText;

class Recorder : public NodeVisitor {
 public:
  // The postfix decrement compares the count before lowering it, so an exit without an open entry
  // fails at that exit.
  void Visit(Node* node, VisitMode mode) override {
    if (mode == VisitMode::Entry) {
      entered.push_back(node);
      ++open;
    } else {
      exited.push_back(node);
      EXPECT_GT(open--, 0);
    }
  }
  int Count(NodeKind kind) const {
    int n = 0;
    for (Node* e : entered) n += e->kind == kind;
    return n;
  }
  std::vector<Node*> entered, exited;
  // Nodes entered but not yet exited; back at 0 after a complete walk.
  int open = 0;
};

TEST(Walk, VisitsEveryOwnedNodeOnceInSourceOrder) {
  Parsed p;
  ParseText(p, Interface("CONST C = f(1, x := ARRAY OF CHAR)[2]^ + S{1..2, ..};\n"
                         "TYPE R = RECORD a: INTEGER := 3 END;\n"
                         "  O = Sup BRANDED \"o\" OBJECT f := 'c' METHODS m(VAR x: CHAR := 'y'): BITS 8 FOR B := P "
                         "OVERRIDES n := Q END;\n"
                         "  T <: REF SET OF [1..N];\n"
                         "VAR a, b: INTEGER := 1;\n"
                         "EXCEPTION E(TEXT);\n"
                         "REVEAL T = UNTRACED BRANDED REF {A, B};\n"
                         "PROCEDURE P(): ROOT;"));
  // Stop here on errors: the unit may be null, and the counts below hold only for the whole text.
  ASSERT_EQ(p.errors, 0) << p.messages.str();
  Recorder r;
  Walk(p.unit, r);
  EXPECT_EQ(r.open, 0);
  ASSERT_EQ(r.entered.size(), r.exited.size());
  EXPECT_EQ(r.entered.front(), p.unit);
  EXPECT_EQ(r.exited.back(), p.unit);
  // Every node once: shared VAR parts belong to the first identifier.
  std::vector<Node*> sorted = r.entered;
  // Sorting a copy by address brings a node entered twice next to itself; entered keeps its order
  // for the checks below.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // a and b are two declarations, yet their shared 1 adds a single IntLit to the next count.
  EXPECT_EQ(r.Count(NodeKind::VarDecl), 2);
  EXPECT_EQ(r.Count(NodeKind::IntLit), 8);      // 1 2 1 2 in C, 3 in R, 8 in O, 1 in T, 1 in VAR
  EXPECT_EQ(r.Count(NodeKind::CharLit), 2);     // field and formal defaults
  EXPECT_EQ(r.Count(NodeKind::NameExpr), 4);    // f, P, Q, N
  EXPECT_EQ(r.Count(NodeKind::TypeExpr), 1);
  EXPECT_EQ(r.Count(NodeKind::ConstructorExpr), 1);
  EXPECT_EQ(r.Count(NodeKind::OpaqueType), 1);
  EXPECT_EQ(r.Count(NodeKind::SubrangeType), 1);
  EXPECT_EQ(r.Count(NodeKind::EnumType), 1);
  EXPECT_EQ(r.Count(NodeKind::PackedType), 1);
  EXPECT_EQ(r.Count(NodeKind::ProcedureType), 2);  // the method and P
  EXPECT_EQ(r.Count(NodeKind::RootType), 1);
  EXPECT_EQ(r.Count(NodeKind::Revelation), 1);
  // Children come between the entry and the exit of their parent.
  auto index = [](const std::vector<Node*>& v, Node* n) { return std::find(v.begin(), v.end(), n) - v.begin(); };
  auto* c = dyn_cast<ConstDecl>(p.unit->decls[0]);
  EXPECT_LT(index(r.entered, c), index(r.entered, c->value));
  EXPECT_LT(index(r.exited, c->value), index(r.exited, c));
}

TEST(Walk, DoesNotFollowCheckerLinks) {
  Parsed p;
  ParseText(p, Interface("TYPE A = B; B = RECORD END; C <: A;"));
  ASSERT_EQ(p.errors, 0) << p.messages.str();
  auto* a = dyn_cast<NamedType>(dyn_cast<TypeDecl>(p.unit->decls[0])->type);
  TypeNode* record = dyn_cast<TypeDecl>(p.unit->decls[1])->type;
  // The record belongs to B's declaration, so a walk from A's type that followed this link would
  // enter it as well.
  a->resolved = record;  // as the checker would
  Recorder r;
  Walk(a, r);
  EXPECT_EQ(r.entered, std::vector<Node*>{a});
  auto* opaque = dyn_cast<OpaqueType>(dyn_cast<TypeDecl>(p.unit->decls[2])->type);
  Recorder o;
  Walk(opaque, o);
  EXPECT_EQ(o.entered, (std::vector<Node*>{opaque, opaque->bound}));  // not back to its declaration
}

}  // namespace
}  // namespace M3
