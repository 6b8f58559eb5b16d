#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/Loggable.h"
#include "base/DurastubError.h"
#include "Fixtures.h"

namespace {

using namespace Fixtures;

const std::string kProcedure =
    "Can't have a procedure as argument or result of a stable object method.";
const std::string kUntraced =
    "Can't have an ADDRESS or untraced reference as argument of a stable object method: it "
    "means nothing to a later run.";
const std::string kBrand =
    "Can't have an anonymous branded type in the signature of a stable object method: the "
    "generated module cannot name it. Declare the type with a name.";

// The message of CheckArguments for one method m whose formals p0, p1, ...
// have the given types and whose result is `result`; empty when accepted.
std::string ErrorOf(std::initializer_list<const Type::T*> formals,
                    const Type::T* result = nullptr) {
  ImportList::MethodList methods = {{A("ok"), Sig({Type::integer})}, {A("m"), Sig(formals, result)}};
  try {
    Loggable::CheckArguments(methods);
  } catch (const DurastubError::E& e) {
    return e.Message();
  }
  return "";
}

// The signature is filled in because the brand rule looks into procedure types as well.
Type::Procedure* Proc() {
  auto* p = TestHeap::New<Type::Procedure>();
  p->sig = Sig({Type::integer});
  return p;
}

Type::Ref* Untraced(const Type::T* target) {
  Type::Ref* r = RefTo(target);
  r->traced = false;
  return r;
}

template <class C>
C* Below(const Type::Reference* super) {
  auto* c = TestHeap::New<C>();
  c->super = super;
  return c;
}

Type::Array* ArrayOf(const Type::T* element, const Type::T* index = Type::boolean) {
  auto* a = TestHeap::New<Type::Array>();
  a->index = cast<Type::Ordinal>(index);
  a->element = element;
  return a;
}

Type::OpenArray* OpenOf(const Type::T* element) {
  auto* a = TestHeap::New<Type::OpenArray>();
  a->element = element;
  return a;
}

Type::Packed* Bits(const Type::T* base) {
  auto* p = TestHeap::New<Type::Packed>();
  p->size = 32;
  p->base = base;
  return p;
}

struct Case {
  const char* what;
  const Type::T* type;
  const std::string* refusal;  // NIL: logged
};

// What the value of an argument is logged by decides: a reference as
// itself, a record, array or packed value by its components.
TEST(Loggable, ArgumentsThatALaterRunCannotReadAreRefused) {
  // Refused types come first, each kind bare and then inside records, arrays or packed values,
  // since the check must reach through these. The accepted ones follow.
  const std::vector<Case> cases = {
      {"procedure", Proc(), &kProcedure},
      {"procedure in a record", Rec({Fld("a", Type::integer), Fld("p", Proc())}), &kProcedure},
      {"procedure in packed array elements", ArrayOf(Bits(Proc())), &kProcedure},
      {"procedure in an open array", OpenOf(Proc()), &kProcedure},
      {"named procedure type", Named(Proc(), "Intf", "P"), &kProcedure},
      {"ADDRESS", Type::address, &kUntraced},
      {"UNTRACED REF", Untraced(Type::integer), &kUntraced},
      {"UNTRACED ROOT", Type::untracedRoot, &kUntraced},
      {"object below UNTRACED ROOT", Below<Type::Object>(Below<Type::Object>(Type::untracedRoot)),
       &kUntraced},
      {"opaque type below UNTRACED ROOT", Below<Type::Opaque>(Type::untracedRoot), &kUntraced},
      {"ADDRESS in a record field", Rec({Fld("a", Type::integer), Fld("p", Type::address)}),
       &kUntraced},
      {"untraced reference in an array", ArrayOf(Untraced(Type::char_)), &kUntraced},
      {"untraced reference in a packed field", Rec({Fld("b", Bits(Untraced(Type::integer)))}),
       &kUntraced},
      {"REFANY", Type::refany, nullptr},
      {"NULL", Type::null, nullptr},
      {"TEXT", Type::text, nullptr},
      {"MUTEX", Type::mutex, nullptr},
      {"ROOT", Type::root, nullptr},
      {"traced REF to an ADDRESS: the reference is what is logged", RefTo(Type::address), nullptr},
      {"object without a declared supertype", Below<Type::Object>(nullptr), nullptr},
      {"object below an opaque type below ROOT", Below<Type::Object>(Below<Type::Opaque>(Type::root)),
       nullptr},
      {"object with a procedure field", [] {
         // An object is logged as a reference, so its procedure field does no harm here, while the
         // same field in a record is refused above.
         auto* o = Below<Type::Object>(Type::root);
         o->fields = {Fld("p", Proc())};
         return o;
       }(), nullptr},
      {"record of scalars and sets", Rec({Fld("r", Type::real), Fld("c", Type::char_)}), nullptr},
  };
  // Each type goes in as p1 behind an accepted INTEGER, so a wrong formal index would show.
  // ADDRESS, for example, must give kUntraced and then the line "  in method m, formal p1".
  for (const Case& c : cases) {
    const std::string expected =
        c.refusal == nullptr ? "" : *c.refusal + "\n  in method m, formal p1";
    EXPECT_EQ(ErrorOf({Type::integer, c.type}), expected) << c.what;
  }
}

// Sets the flag but no brand text: being branded is enough for a refusal.
Type::Object* BrandedObject() {
  Type::Object* o = Obj(Type::root);
  o->branded = true;
  return o;
}

// The module writes a formal's or result's type by its name, or spells it
// out; a branded type spelled out is another type than the method's.
TEST(Loggable, AnonymousBrandedTypesInSignaturesAreRefused) {
  // One node serves several cases, so a type met in one call of CheckArguments must still be
  // refused in the next.
  Type::Ref* branded = RefTo(Type::integer, true);
  const std::vector<Case> cases = {
      {"BRANDED REF", branded, &kBrand},
      {"BRANDED REF with a brand text", RefTo(Type::integer, true, "b"), &kBrand},
      {"BRANDED OBJECT", BrandedObject(), &kBrand},
      {"REF to a BRANDED REF", RefTo(RefTo(Type::char_, true)), &kBrand},
      {"in a record field", Rec({Fld("a", Type::integer), Fld("b", branded)}), &kBrand},
      {"in packed array elements", ArrayOf(Bits(RefTo(Type::real, true))), &kBrand},
      {"in an open array", OpenOf(branded), &kBrand},
      {"object below a branded object", Below<Type::Object>(BrandedObject()), &kBrand},
      {"in a field of an object", [] {
         // Unlike the logging rule, the brand rule looks into the fields and methods of an object,
         // because an anonymous object type has to be spelled out in the module.
         Type::Object* o = Obj(Type::root);
         o->fields = {Fld("f", RefTo(Type::integer, true))};
         return o;
       }(), &kBrand},
      {"in a method of an object",
       Obj(Type::root, {Meth("n", Sig({}, RefTo(Type::integer, true)))}), &kBrand},
      {"named branded type", Named(RefTo(Type::integer, true), "I", "B"), nullptr},
      {"REF to a named branded type", RefTo(Named(RefTo(Type::integer, true), "I", "B")), nullptr},
      {"record holding a named branded type",
       Rec({Fld("b", Named(BrandedObject(), "I", "O"))}), nullptr},
      {"named record holding an anonymous branded type",
       Named(Rec({Fld("b", RefTo(Type::integer, true))}), "I", "R"), nullptr},
      {"unbranded anonymous REF and object", Rec({Fld("r", RefTo(Type::integer)),
                                                  Fld("o", Obj(Type::root))}), nullptr},
  };
  // Every type is tried twice, as formal p1 and as the result, because the brand rule holds for
  // both. Only the location line of the message differs.
  for (const Case& c : cases) {
    const std::string formal =
        c.refusal == nullptr ? "" : *c.refusal + "\n  in method m, formal p1";
    EXPECT_EQ(ErrorOf({Type::integer, c.type}), formal) << c.what;
    const std::string result = c.refusal == nullptr ? "" : *c.refusal + "\n  in method m, result";
    EXPECT_EQ(ErrorOf({Type::integer}, c.type), result) << c.what << " as result";
  }
  // A procedure type as a formal would be refused for being a procedure, so a brand inside its
  // signature can only be seen through a result.
  auto* proc = TestHeap::New<Type::Procedure>();
  proc->sig = Sig({branded});
  EXPECT_EQ(ErrorOf({}, proc), kBrand + "\n  in method m, result") << "in a procedure result";
  // A formal's refusal comes before the result's, and a logging refusal
  // before the brand's.
  EXPECT_EQ(ErrorOf({branded}, branded), kBrand + "\n  in method m, formal p0");
  EXPECT_EQ(ErrorOf({Untraced(Type::integer)}, branded), kUntraced + "\n  in method m, formal p0");
}

// A type shared by the fields of a group (a, b: T) is looked into once: 64
// levels of such records, with or without a brand at the bottom.
TEST(Loggable, SharedAnonymousTypesAreWalkedOnce) {
  for (bool branded : {false, true}) {
    const Type::T* t = RefTo(Type::integer, branded);
    for (int level = 0; level < 64; ++level) t = Rec({Fld("a", t), Fld("b", t)});
    EXPECT_EQ(ErrorOf({}, t), branded ? kBrand + "\n  in method m, result" : "");
  }
}

// Results are not logged: a procedure or an untraced result is fine.
TEST(Loggable, ResultsMayBeOfAnyType) {
  // Both types are refused as formals in the first table.
  EXPECT_EQ(ErrorOf({Type::integer}, Proc()), "");
  EXPECT_EQ(ErrorOf({}, Type::address), "");
}

// The first refused argument in method and formal order is the one named.
TEST(Loggable, FirstRefusedArgumentIsNamed) {
  // Three formals could be refused here: p1 and p2 of a, and p0 of b. The expected message names
  // the ADDRESS at p1, so position decides and not the kind of refusal.
  ImportList::MethodList methods = {{A("a"), Sig({Type::integer, Type::address, Proc()})},
                                    {A("b"), Sig({Proc()})}};
  try {
    Loggable::CheckArguments(methods);
    // Without this line the test would pass when nothing is thrown.
    ADD_FAILURE() << "no error";
  } catch (const DurastubError::E& e) {
    EXPECT_EQ(e.Message(), kUntraced + "\n  in method a, formal p1");
  }
}

}  // namespace
