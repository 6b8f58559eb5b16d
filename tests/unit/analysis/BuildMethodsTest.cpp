/*
 * Gives GenCode::BuildMethods object types built by hand and lists of update method names, then
 * checks the method list it returns or the error it throws. Accepted selections go through Order,
 * which reduces the list to its names; refused ones go through ErrorOf, which reduces the
 * exception to its message. A table of cases runs both kinds against one inheritance chain that
 * has an opaque type in the middle. Separate tests cover reserved names, a method declared at two
 * levels, the growth of the cost, and the note attached to an unknown name.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DurastubError.h"
#include "Fixtures.h"
#include "tests/support/Growth.h"

namespace {

using namespace Fixtures;

// Keeps the list's own order, so a comparison with its result checks the sequence as well as the
// selection.
std::vector<std::string> Order(const ImportList::MethodList& list) {
  std::vector<std::string> names;
  for (const ImportList::MethodEntry& e : list) names.push_back(Atom::ToText(e.name));
  return names;
}

// An accepted selection gives the empty string, so a test that expects a message also fails when
// nothing is thrown. Only DurastubError::E is caught; another exception would reach the test
// framework.
std::string ErrorOf(const Type::Object* t, const GenCode::MethodNames& names) {
  try {
    GenCode::BuildMethods(t, names);
  } catch (const DurastubError::E& e) {
    return e.Message();
  }
  return "";
}

// Base.T declares a, init, b; Acct.T, below ROOT through an opaque type,
// declares c, dispose, d.
struct Chain {
  Type::Object* base = Named(Obj(Type::root, {Meth("a"), Meth("init"), Meth("b")}), "Base", "T");
  // Members are initialized in the order they are declared, so base must stay above this one and
  // acct below it: the lambda reads base, and acct takes hidden as its supertype.
  Type::Opaque* hidden = [this] {
    auto* o = TestHeap::New<Type::Opaque>();
    o->super = base;
    return o;
  }();
  Type::Object* acct = Named(Obj(hidden, {Meth("c"), Meth("dispose"), Meth("d")}), "Acct", "T");
};

struct SelectCase {
  std::vector<const char*> names;
  std::vector<std::string> order;  // when error is empty
  // Empty marks a case that must succeed; otherwise order is not looked at.
  std::string error;
};

const SelectCase kSelectCases[] = {
    {{"d", "a"}, {"a", "d"}, ""},
    {{"c", "b"}, {"b", "c"}, ""},
    {{"init"}, {}, "init is a reserved method name in stable objects. Must not be an update method."},
    {{"dispose"}, {}, "dispose is a reserved method name in stable objects. Must not be an update method."},
    {{"ANY"}, {}, "init is a reserved method name in stable objects. Must not be an update method."},
    {{"ANY", "c"}, {}, "STABLE UPDATE METHODS ANY used with other methods"},
    {{"C"}, {}, "method listed in STABLE UPDATE METHODS pragma not declared"},
    {{"a", ""}, {}, "method listed in STABLE UPDATE METHODS pragma not declared"},
    {{"a", "zz"}, {}, "method listed in STABLE UPDATE METHODS pragma not declared"},
};

class BuildMethodsSelect : public testing::TestWithParam<SelectCase> {};

TEST_P(BuildMethodsSelect, OrderOrMessage) {
  const SelectCase& c = GetParam();
  Chain chain;
  GenCode::MethodNames names;
  for (const char* n : c.names) names.Push(A(n));
  if (!c.error.empty()) {
    EXPECT_EQ(ErrorOf(chain.acct, names), c.error);
    // The success path below would call BuildMethods again and let the expected exception escape.
    return;
  }
  EXPECT_EQ(Order(GenCode::BuildMethods(chain.acct, names)), c.order);
}

// Each row of the table becomes a test of its own, so one failing row does not hide the others.
INSTANTIATE_TEST_SUITE_P(Names, BuildMethodsSelect, testing::ValuesIn(kSelectCases));

// Here the chain ends in a null supertype instead of Type::root, and the walk must stop there too.
// The last check compares pointers: the entry's signature holds the declared method's own formal,
// not a copy.
TEST(BuildMethods, AnySelectsTheWholeChainRootFirstWithTheSignatures) {
  Type::Method* deposit = Meth("deposit", Sig({Type::integer}));
  Type::Object* base = Named(Obj(nullptr, {Meth("open"), Meth("close")}), "Base", "T");
  Type::Object* acct = Named(Obj(base, {deposit, Meth("balance")}), "Acct", "T");
  ImportList::MethodList list = GenCode::BuildMethods(acct, Names({"ANY"}));
  EXPECT_EQ(Order(list), (std::vector<std::string>{"open", "close", "deposit", "balance"}));
  ASSERT_EQ(list[2].sig.formals.size(), 1u);
  EXPECT_EQ(list[2].sig.formals[0], deposit->sig.formals[0]);
}

// Neither the unnamed object nor Base.T declares a method, and ANY then selects nothing without
// being an error.
TEST(BuildMethods, AnyWithoutMethodsGivesAnEmptyList) {
  Type::Object* empty = Obj(Named(Obj(Type::root), "Base", "T"));
  EXPECT_TRUE(GenCode::BuildMethods(empty, Names({"ANY"})).empty());
}

TEST(BuildMethods, UnlistedReservedNamesAreSkipped) {
  Type::Object* t = Obj(Type::root, {Meth("init"), Meth("replayLog"), Meth("log"), Meth("m")});
  EXPECT_EQ(Order(GenCode::BuildMethods(t, Names({"m"}))), std::vector<std::string>{"m"});
}

// The fields of the representation's Public that the module uses: an
// override by that name would name a field.
TEST(BuildMethods, TheRepresentationsFieldsAreReservedWhenSelected) {
  for (const char* field : {"lm", "log", "forceToDisk", "nm"}) {
    Type::Object* t = Obj(Type::root, {Meth("m"), Meth(field)});
    const std::string expected = std::string(field) +
                                 " is a reserved method name in stable objects. Must not be an "
                                 "update method.";
    // Both ways of selecting the field must give the same message: by name, after the valid m, and
    // through ANY.
    EXPECT_EQ(ErrorOf(t, Names({"m", field})), expected);
    EXPECT_EQ(ErrorOf(t, Names({"ANY"})), expected);
  }
  // Only the exact names: case counts, and longer names are free.
  Type::Object* t = Obj(Type::root, {Meth("Log"), Meth("logs"), Meth("nm2")});
  EXPECT_EQ(Order(GenCode::BuildMethods(t, Names({"ANY"}))),
            (std::vector<std::string>{"Log", "logs", "nm2"}));
}

// The message names the level nearer the root first. The clash matters only if the method is
// selected, so the last check picks "other" from the same type and succeeds.
TEST(BuildMethods, AMethodDeclaredAtTwoLevelsIsRejected) {
  Type::Object* base = Named(Obj(Type::root, {Meth("deposit")}), "Base", "T");
  Type::Object* acct = Named(Obj(base, {Meth("deposit"), Meth("other")}), "Acct", "T");
  const std::string expected =
      "method deposit is declared in both Base.T and Acct.T; it cannot be an update method";
  EXPECT_EQ(ErrorOf(acct, Names({"deposit"})), expected);
  EXPECT_EQ(ErrorOf(acct, Names({"ANY"})), expected);
  EXPECT_EQ(Order(GenCode::BuildMethods(acct, Names({"other"}))), std::vector<std::string>{"other"});
}

TEST(BuildMethods, ManyMethodsInLinearTime) {
  auto setup = [](int n) -> std::function<void()> {
    std::vector<Type::Method*> methods;
    GenCode::MethodNames names;
    for (int i = 0; i < n; ++i) {
      methods.push_back(Meth("m" + std::to_string(i)));
      names.Push(A("m" + std::to_string(n - 1 - i)));
    }
    Type::Object* t = Obj(Type::root, methods);
    // Only this inner function is timed; creating the methods and atoms above is not. It captures
    // by value because setup's locals are gone by the time it runs.
    return [t, names, n] {
      ImportList::MethodList list = GenCode::BuildMethods(t, names);
      ASSERT_EQ(list.size(), static_cast<std::size_t>(n));
      EXPECT_EQ(Atom::ToText(list.back().name), "m" + std::to_string(n - 1));
    };
  };
  EXPECT_LT(Growth::Ratio(setup), Growth::kLinearBound);
}

}  // namespace

// The note names the first unknown name in pragma order, and suggests a
// method only when one is close to it and closer than the others.
TEST(BuildMethods, TheNoteNamesTheUnknownNameAndOneCloseMethod) {
  // restock and restore differ only in their last two letters, which lets the cases below set a
  // clear winner against a tie: "restoXe" is one edit from restore and two from restock. id is
  // there for the name that is too short.
  Type::Object* inv = Named(Obj(Type::root, {Meth("adjust"), Meth("restock"), Meth("restore"),
                                             Meth("count"), Meth("id")}),
                            "Inventory", "T");
  const struct {
    std::vector<const char*> names;
    std::string note;
  } cases[] = {
      {{"adjst"}, "'adjst' is not a method of Inventory.T; did you mean 'adjust'?"},
      {{"Adjust"}, "'Adjust' is not a method of Inventory.T; did you mean 'adjust'?"},
      {{"cuont"}, "'cuont' is not a method of Inventory.T; did you mean 'count'?"},
      {{"restoXe"}, "'restoXe' is not a method of Inventory.T; did you mean 'restore'?"},
      {{"restoe"}, "'restoe' is not a method of Inventory.T; did you mean 'restore'?"},
      // restock and restore are both two edits away: no guess.
      {{"restoQ"}, "'restoQ' is not a method of Inventory.T"},
      {{"withdraw"}, "'withdraw' is not a method of Inventory.T"},
      // Too short for a guess: one edit is half the name.
      {{"ix"}, "'ix' is not a method of Inventory.T"},
      {{"count", "adjst", "cuont"}, "'adjst' is not a method of Inventory.T; did you mean 'adjust'?"},
      {{"count", ""}, "an empty name is listed here (a comma with no method name after it)"},
  };
  for (const auto& c : cases) {
    GenCode::MethodNames names;
    // Gives the name at index i the position 10 + i, so the position in the note tells which
    // listed name it is about.
    for (std::size_t i = 0; i < c.names.size(); ++i)
      names.Push(c.names[i], M3::Pos{static_cast<std::uint32_t>(10 + i)});
    try {
      GenCode::BuildMethods(inv, names);
      // Reached only if BuildMethods returned, which is a failure for every row.
      ADD_FAILURE() << c.names[0] << ": accepted";
    } catch (const DurastubError::E& e) {
      EXPECT_EQ(e.Message(), "method listed in STABLE UPDATE METHODS pragma not declared");
      ASSERT_EQ(e.Notes().size(), 1u) << c.note;
      EXPECT_EQ(e.Notes()[0].text, c.note);
      // Finds the first name that is not "count", the one declared method these rows list. For
      // count, adjst, cuont it stops at 1, so the note must stand at position 11. A row needs at
      // least one other name, or the loop would run past the end of the list.
      std::size_t listed = 0;
      while (std::string(c.names[listed]) == "count") ++listed;
      EXPECT_EQ(e.Notes()[0].pos.at, 10 + listed) << c.note;
    }
  }
}
