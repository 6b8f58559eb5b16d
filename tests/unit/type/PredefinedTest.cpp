/*
 * Checks the built-in types as shared constant objects, compared by address rather than by
 * structure. The first test takes them through the front end from interface source, and the next
 * reads their contents directly. Later tests run the passes that write memo fields on types and
 * confirm that such a write cannot land on a built-in one. The rest cover the class tests and
 * predicates on types, then the atom tables, whose pointer equality is what lets names be compared
 * without looking at their text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TypeFixtures.h"
#include "tests/support/InternalError.h"
#include "../analysis/Snippet.h"
#include "generate/GenCode.h"
#include "emit/GenTypeCode.h"

namespace {

using namespace Fixture;
using Type::Kind;

class PredefinedTest : public TypeTest {};

// Each standard name as an interface spells it, converted by the front end
// as a run converts it: it must come out as the one predefined object the
// tool's checks compare with, of the kind the language gives it, printed by
// both printers as the name the source wrote.
TEST_F(PredefinedTest, EachStandardNameConvertsToItsPredefinedTypeAndPrintsAsWritten) {
  // The type member is compared by address, so an equal but separately built type would fail the
  // test.
  struct Case {
    const char* spelled;
    const Type::T* type;
    Kind kind;
  };
  const std::vector<Case> cases = {
      {"INTEGER", Type::integer, Kind::Subrange},
      {"CARDINAL", Type::cardinal, Kind::Subrange},
      {"BOOLEAN", Type::boolean, Kind::UserDefined},
      {"CHAR", Type::char_, Kind::Char},
      {"REAL", Type::real, Kind::Real},
      {"LONGREAL", Type::longreal, Kind::LongReal},
      {"EXTENDED", Type::extended, Kind::Extended},
      {"REFANY", Type::refany, Kind::Reference},
      {"ADDRESS", Type::address, Kind::Reference},
      {"ROOT", Type::root, Kind::Object},
      {"UNTRACED ROOT", Type::untracedRoot, Kind::Object},
      {"NULL", Type::null, Kind::Reference},
      {"TEXT", Type::text, Kind::Opaque},
      {"MUTEX", Type::mutex, Kind::Opaque},
  };
  // Each name becomes the type of one record field, so a single conversion covers the whole table
  // and fields[i] lines up with cases[i]. For i = 1 the piece added is "f1: CARDINAL; ".
  std::string fields;
  for (std::size_t i = 0; i < cases.size(); ++i)
    fields += "f" + std::to_string(i) + ": " + cases[i].spelled + "; ";
  Snippet src({{"I", "INTERFACE I;\nTYPE T = RECORD " + fields + "END;\nEND I.\n"}}, "I");
  // The checks up to the loop are assertions, because the code after them would otherwise
  // dereference a null record or index past its fields.
  ASSERT_TRUE(src.Ok()) << src.Errors();
  const auto* record = dyn_cast<Type::Record>(src.Convert("I", "T"));
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->fields.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.spelled);
    const Type::T* t = record->fields[i]->type;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, c.type);
    EXPECT_TRUE(Type::Predefined(t));
    EXPECT_EQ(t->kind, c.kind);
    ASSERT_NE(t->name, nullptr);
    // The interface part is the empty atom, not null. The printers therefore give a bare "INTEGER"
    // with no interface prefix.
    EXPECT_EQ(t->name->intf, Type::emptyAtom);
    EXPECT_EQ(Atom::ToText(t->name->intf), "");
    EXPECT_TRUE(Type::NamedType(t));
    // The second argument asks for the name. Without it CARDINAL would print as its range,
    // [0..2147483647].
    EXPECT_EQ(Type::ToText(t, true), c.spelled);
    EXPECT_EQ(GenTypeCode::ToText(t), c.spelled);
    EXPECT_EQ(GenTypeCode::CodeText(t), c.spelled);
    // These come after the CodeText call, so they also show that emitting the text left the brand
    // flags alone. Note that brandsOK is true although brandsChecked is false.
    EXPECT_FALSE(t->brandsChecked);
    EXPECT_TRUE(t->brandsOK);
  }
}

TEST_F(PredefinedTest, ContentsAndSharedObjects) {
  // INTEGER is its own base, so a walk along base pointers has to stop when a type's base is the
  // type itself, not at null.
  EXPECT_EQ(Type::integer->base, Type::integer);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, and negating it would
  // give an expression of a wider type.
  EXPECT_EQ(Type::integer->min->ord, -2147483647 - 1);
  EXPECT_EQ(Type::integer->max->ord, 2147483647);
  EXPECT_EQ(Type::cardinal->base, Type::integer);
  EXPECT_EQ(Type::cardinal->min->ord, 0);
  // This compares pointers: CARDINAL shares INTEGER's upper bound object, not just its value.
  EXPECT_EQ(Type::cardinal->max, Type::integer->max);
  // Element order gives the ordinals, FALSE 0 and TRUE 1. The atoms come from the test table and
  // still match, because predefined names are the same in each table.
  EXPECT_EQ(Type::boolean->elements, (std::vector<Atom::T>{A("FALSE"), A("TRUE")}));

  EXPECT_TRUE(Type::refany->traced);
  EXPECT_FALSE(Type::address->traced);
  EXPECT_FALSE(Type::null->traced);
  for (const Type::Object* o : {Type::root, Type::untracedRoot}) {
    EXPECT_EQ(o->super, nullptr);
    EXPECT_TRUE(o->fields.empty());
    EXPECT_TRUE(o->methods.empty());
  }
  EXPECT_TRUE(Type::root->traced);
  EXPECT_FALSE(Type::untracedRoot->traced);
  // The supertype is the ROOT object itself, which MayBeRefAny relies on below to answer false for
  // TEXT and MUTEX.
  EXPECT_EQ(Type::text->super, Type::root);
  EXPECT_EQ(Type::mutex->super, Type::root);
  // TEXT is an Opaque, and a braced list in a range-for needs one element type, hence the cast to
  // Reference.
  for (const Type::Reference* r :
       {Type::refany, Type::address, Type::null, static_cast<const Type::Reference*>(Type::text)}) {
    EXPECT_FALSE(r->branded);
    EXPECT_EQ(r->brand, nullptr);
    EXPECT_EQ(r->revIntf, nullptr);
  }
}

// The predefined types are shared by every run: the brand check and the
// emission's text memo, which mark the types they have seen, must leave
// them as they were.
TEST_F(PredefinedTest, TheBrandCheckAndTheTextMemoLeaveThemUnmarked) {
  Type::Record* r = RecordOf({Field("a", Type::integer), Field("r", Type::root),
                              Field("t", Type::text), Field("m", Type::mutex)});
  std::ostringstream err;
  EXPECT_TRUE(GenCode::CheckBrands(r, err));
  // The record being marked proves that the check really ran and does mark types, which gives the
  // unmarked results below their meaning.
  EXPECT_TRUE(r->brandsChecked);
  // REFANY is not reachable from the record, so for it the loop tests the text memo alone.
  for (const Type::T* t : {static_cast<const Type::T*>(Type::integer),
                           static_cast<const Type::T*>(Type::root),
                           static_cast<const Type::T*>(Type::text),
                           static_cast<const Type::T*>(Type::mutex),
                           static_cast<const Type::T*>(Type::refany)}) {
    SCOPED_TRACE(Type::ToText(t, true));
    EXPECT_TRUE(Type::Predefined(t));
    EXPECT_FALSE(t->brandsChecked);
    // CodeText has to run before codeText is read, since the empty memo shows nothing unless a
    // text has been asked for.
    EXPECT_EQ(GenTypeCode::CodeText(t), Type::ToText(t, true));
    EXPECT_FALSE(t->codeText.has_value());
  }
  EXPECT_FALSE(Type::Predefined(r));
  EXPECT_EQ(err.str(), "");
}

// The predefined objects are constants: a field of one cannot be assigned
// through the pointers the model exports, and a memo write that reached
// one would be refused before it happened.
template <class P>
concept Assignable = requires(P p) {
  // Through a pointer to const this assignment is ill-formed, which makes the concept false
  // instead of stopping the build.
  p->traced = true;
};
// The positive case guards the two below: if traced were renamed, the concept would be false for
// all pointers and they would pass for the wrong reason.
static_assert(Assignable<Type::Reference*>);
static_assert(!Assignable<decltype(Type::refany)>);
static_assert(!Assignable<decltype(Type::text)>);

TEST_F(PredefinedTest, AMemoWriteCannotReachOne) {
  for (const Type::T* t :
       {static_cast<const Type::T*>(Type::integer), static_cast<const Type::T*>(Type::boolean),
        static_cast<const Type::T*>(Type::root), static_cast<const Type::T*>(Type::text)}) {
    SCOPED_TRACE(Type::ToText(t, true));
    // Memo reports the error before it returns a reference, so the assignment never takes place
    // and the flag checked next is still false.
    EXPECT_EQ(TestSupport::InternalReport([t] { Type::Memo(t).brandsChecked = true; }),
              std::string(Internal::kLabel) + "Type.Memo met a predefined type or NIL");
    EXPECT_FALSE(t->brandsChecked);
  }
  Type::Ref* r = RefTo(Type::integer);
  // For an ordinary type Memo gives back the same object, not a copy, so a memo written through it
  // is seen by later readers.
  EXPECT_EQ(&Type::Memo(r), r);
}

TEST_F(PredefinedTest, ClassTestsAcceptSubclasses) {
  struct Case {
    const char* what;
    const Type::T* type;
    bool ordinal, enumeration, userDefined, isChar, subrange, reference, object, opaque, array;
  };
  const Type::T* open = OpenArrayOf(Type::integer);
  // The flags follow the class hierarchy: BOOLEAN is a UserDefined, hence also an Enumeration and
  // an Ordinal, while CHAR is an Enumeration but no UserDefined. TEXT is a Reference and an Opaque
  // but not an Object, even though its supertype is ROOT.
  const std::vector<Case> cases = {
      {"BOOLEAN", Type::boolean, true, true, true, false, false, false, false, false, false},
      {"CHAR", Type::char_, true, true, false, true, false, false, false, false, false},
      {"INTEGER", Type::integer, true, false, false, false, true, false, false, false, false},
      {"REFANY", Type::refany, false, false, false, false, false, true, false, false, false},
      {"ROOT", Type::root, false, false, false, false, false, true, true, false, false},
      {"TEXT", Type::text, false, false, false, false, false, true, false, true, false},
      {"REF", RefTo(Type::integer), false, false, false, false, false, true, false, false, false},
      {"open array", open, false, false, false, false, false, false, false, false, true},
      {"REAL", Type::real, false, false, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isa<Type::Ordinal>(c.type), c.ordinal);
    EXPECT_EQ(isa<Type::Enumeration>(c.type), c.enumeration);
    EXPECT_EQ(isa<Type::UserDefined>(c.type), c.userDefined);
    EXPECT_EQ(isa<Type::Char>(c.type), c.isChar);
    EXPECT_EQ(isa<Type::Subrange>(c.type), c.subrange);
    EXPECT_EQ(isa<Type::Reference>(c.type), c.reference);
    EXPECT_EQ(isa<Type::Object>(c.type), c.object);
    EXPECT_EQ(isa<Type::Opaque>(c.type), c.opaque);
    EXPECT_EQ(isa<Type::Array>(c.type), c.array);
  }
  // An open array passes the Array test with a null index, so code that handles arrays must test
  // index before using it.
  EXPECT_EQ(dyn_cast<Type::Array>(open)->index, nullptr);
}

TEST_F(PredefinedTest, NamedTypeOfFreshTypesIsFalse) {
  EXPECT_FALSE(Type::NamedType(RefTo(Type::integer)));
  EXPECT_FALSE(Type::NamedType(Enum({"A"})));
  // The same enumeration counts as named once its name is set, so the answer depends on the name
  // and not on the kind of type.
  EXPECT_TRUE(Type::NamedType(Named(Enum({"A"}), "Intf", "E")));
}

TEST_F(PredefinedTest, MayBeRefAnyFollowsOpaqueSupertypes) {
  // Builds an opaque type with the given supertype. Nested calls make a chain, so
  // opaque(opaque(REFANY)) is two steps away from REFANY.
  auto opaque = [](const Type::Reference* super) {
    auto* o = TestHeap::New<Type::Opaque>();
    o->super = super;
    return o;
  };
  auto* object = TestHeap::New<Type::Object>();
  object->super = Type::root;
  struct Case {
    const char* what;
    const Type::T* type;
    bool expected;
  };
  // The chain of opaque types is followed to its end: two steps reach REFANY and give true, while
  // TEXT ends at ROOT and gives false. The target of a REF is not followed, and NIL is answered
  // with false, whereas NamedType treats NIL as an internal error.
  const std::vector<Case> cases = {
      {"REFANY", Type::refany, true},
      {"TEXT, an object type", Type::text, false},
      {"opaque <: opaque <: REFANY", opaque(opaque(Type::refany)), true},
      {"opaque <: TEXT", opaque(Type::text), false},
      {"MUTEX", Type::mutex, false},
      {"ROOT", Type::root, false},
      {"ADDRESS", Type::address, false},
      {"NULL", Type::null, false},
      {"REF", RefTo(Type::refany), false},
      {"NIL", nullptr, false},
      {"opaque <: object", opaque(object), false},
      {"INTEGER", Type::integer, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Type::MayBeRefAny(c.type), c.expected) << c.what;
  }
}

TEST(AtomTest, EqualTextsGiveOnePointerThatStaysValid) {
  Atom::Table atoms;
  const Atom::T first = atoms.FromText("deposit");
  std::vector<Atom::T> many;
  // Thousands of insertions make the table grow, which would expose atoms that move or are
  // replaced when storage is reallocated.
  for (int i = 0; i < 5000; ++i) many.push_back(atoms.FromText("name" + std::to_string(i)));
  // The text is assembled at run time, so the match has to come from its characters and not from
  // the address of a shared literal.
  EXPECT_EQ(atoms.FromText(std::string("depo") + "sit"), first);
  EXPECT_EQ(Atom::ToText(first), "deposit");
  EXPECT_NE(atoms.FromText("Deposit"), first);
  EXPECT_EQ(atoms.FromText("name4999"), many.back());
  EXPECT_EQ(Atom::ToText(many[17]), "name17");
  // The empty text is an atom like the others, which keeps it distinct from a null atom.
  EXPECT_NE(atoms.FromText(""), nullptr);
}

// Each run has its own atoms, but the predefined names are the same in all:
// a run's INTEGER is the predefined type's own name.
TEST(AtomTest, RunsShareOnlyThePredefinedNames) {
  Atom::Table one, two;
  EXPECT_NE(one.FromText("deposit"), two.FromText("deposit"));
  // Across tables an ordinary name can be matched by text but not by pointer, so atoms of two runs
  // must not be compared directly.
  EXPECT_EQ(Atom::ToText(one.FromText("deposit")), Atom::ToText(two.FromText("deposit")));
  for (const Type::T* t : {static_cast<const Type::T*>(Type::integer),
                           static_cast<const Type::T*>(Type::untracedRoot),
                           static_cast<const Type::T*>(Type::text)}) {
    EXPECT_EQ(one.FromText(Atom::ToText(t->name->item)), t->name->item);
    EXPECT_EQ(two.FromText(Atom::ToText(t->name->item)), t->name->item);
  }
  EXPECT_EQ(one.FromText(""), Type::emptyAtom);
  // Element names of BOOLEAN are shared between tables as well, not only the names of the types.
  EXPECT_EQ(one.FromText("TRUE"), Type::boolean->elements[1]);
}

}  // namespace
