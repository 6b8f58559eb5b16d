/*
 * Runs GenCode::CheckBrands on type graphs built by hand and checks both of its results: the
 * warnings written to a stream and the boolean it returns. The graphs contain shared and recursive
 * types, so the tests also fix that an offender is reported once and that the walk ends.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Fixtures.h"

namespace {

using namespace Fixtures;

const std::string kPrefix = "durastub (warning): Branded type with no explicit brand -- ";

// Runs the check; returns the warnings it wrote.
std::string Check(const Type::T* t, bool& ok) {
  std::ostringstream err;
  ok = GenCode::CheckBrands(t, err);
  return err.str();
}

// Acct.T is marked branded without a brand and comes first, then Base.R from the supertype's
// field, then Acct.T's own fields, then its method's result. Acct.F occurs three times but is
// reported once, Acct.Ok has a brand, and the self field closes a cycle.
TEST(CheckBrands, WarnsOncePerOffenderInWalkOrder) {
  Type::Ref* inSuper = Named(RefTo(Type::integer, true), "Base", "R");
  Type::Object* base = Named(Obj(Type::root), "Base", "T");
  base->fields = {Fld("r", inSuper)};
  Type::Ref* field = Named(RefTo(Type::char_, true), "Acct", "F");
  Type::Ref* branded = Named(RefTo(Type::integer, true, "acct-brand"), "Acct", "Ok");
  Type::Ref* result = Named(RefTo(Type::real, true), "Acct", "Res");
  Type::Object* acct = Named(Obj(base, {Meth("m", Sig({branded, field}, result))}), "Acct", "T");
  acct->branded = true;
  acct->fields = {Fld("f1", field), Fld("f2", Rec({Fld("again", field)})), Fld("self", acct)};

  bool ok = true;
  EXPECT_EQ(Check(acct, ok), kPrefix + "Acct.T\n" + kPrefix + "Base.R\n" + kPrefix + "Acct.F\n" +
                                 kPrefix + "Acct.Res\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Check(acct, ok), "") << "the memo answers a second check";
  EXPECT_FALSE(ok);
}

TEST(CheckBrands, ResultOfARecursiveTypeJoinsItsFirstCaller) {
  // The reference is made with no target and completed on the next line, because the record has to
  // point back to it.
  Type::Ref* list = Named(RefTo(nullptr, true), "L", "List");
  list->target = Rec({Fld("head", Type::integer), Fld("next", list)});
  Type::Object* holder = Named(Obj(Type::root), "L", "T");
  holder->fields = {Fld("l", list)};
  bool ok = true;
  EXPECT_EQ(Check(holder, ok), kPrefix + "L.List\n");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(list->brandsOK);
}

TEST(CheckBrands, PassesWhatHasNoOffender) {
  Type::Ref* unbranded = Named(RefTo(Type::integer), "U", "R");
  auto* open = TestHeap::New<Type::OpenArray>();
  open->element = unbranded;
  auto* packed = TestHeap::New<Type::Packed>();
  packed->base = Type::boolean;
  auto* set = TestHeap::New<Type::Set>();
  set->range = Type::char_;
  auto* proc = TestHeap::New<Type::Procedure>();
  proc->sig = Sig({Type::text, open}, packed);
  Type::Object* t = Named(Obj(Type::root, {Meth("m", Sig({proc, set, Type::refany}))}), "U", "T");
  t->fields = {Fld("self", t), Fld("mu", Type::mutex)};
  // Starts as false, so the true expected below must come from the check.
  bool ok = false;
  EXPECT_EQ(Check(t, ok), "");
  EXPECT_TRUE(ok);
}

// R.Arg would be an offender if the walk reached it, but only the exception's argument leads
// there.
TEST(CheckBrands, TypesOnlyInARaisesClauseAreNotChecked) {
  auto* e = TestHeap::New<Type::Exception>();
  e->qid = Name("R", "Failed");
  e->arg = Named(RefTo(Type::integer, true), "R", "Arg");
  Type::Signature sig = Sig({});
  sig.raises->push_back(e);
  Type::Object* t = Obj(Type::root, {Meth("m", sig)});
  bool ok = false;
  EXPECT_EQ(Check(t, ok), "");
  EXPECT_TRUE(ok);
}

}  // namespace
