/*
 * Checks that cast<> decides through the target class's classof, on a small hierarchy told apart
 * by a kind field. A matching kind gives back the same address; another kind or nil ends in an
 * internal error, whose text InternalReport hands to the matcher.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/InternalError.h"
#include "base/Casting.h"

namespace {

// A small hierarchy with a range of kinds for the inner class.
enum class Kind { Leaf, InnerA, InnerB };
struct Node {
  Kind kind;
};
struct Leaf : Node {
  static bool classof(const Node* n) { return n->kind == Kind::Leaf; }
};
struct Inner : Node {
  static bool classof(const Node* n) { return n->kind == Kind::InnerA || n->kind == Kind::InnerB; }
};

TEST(Casting, CastKeepsTheObjectOfTheRightKind) {
  Leaf leaf{{Kind::Leaf}};
  Inner inner{{Kind::InnerB}};
  Node* n = &leaf;
  const Node* c = &inner;
  EXPECT_EQ(cast<Leaf>(n), &leaf);
  EXPECT_EQ(cast<Inner>(c), &inner) << "a class accepts each kind of its range";
}

TEST(Casting, CastToAnotherKindOrOfNilIsAnInternalError) {
  Leaf leaf{{Kind::Leaf}};
  Node* n = &leaf;
  const Node* nil = nullptr;
  EXPECT_THAT(TestSupport::InternalReport([&] { cast<Inner>(n); }),
              testing::HasSubstr("cast<> met a node of another kind"));
  // Nil gives the same text as a wrong kind, so the report does not tell them apart.
  EXPECT_THAT(TestSupport::InternalReport([&] { cast<Leaf>(nil); }),
              testing::HasSubstr("cast<> met a node of another kind"));
}

}  // namespace
