#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DurastubError.h"
#include "Fixtures.h"
#include "generate/GenCode.h"
#include "Snippet.h"

namespace {

// The first listed interface is looked for only after the object
// interface's pragmas were read and checked.
TEST(Do, TheFirstListedInterfaceMustBeCompiled) {
  struct Case {
    const char* pragma;
    std::string message;
  } cases[] = {
      {"<* STABLE UPDATE METHODS m *>", "Can not find interface Nowhere"},
      {"<* STABLE UPDATE METHODS m, m *>", "duplicate entry m in STABLE UPDATE METHODS pragma"},
      {"", "can not find STABLE UPDATE METHODS pragma"},
  };
  for (const Case& c : cases) {
    Snippet src({{"I", std::string("INTERFACE I;\n") + c.pragma +
                           "\nTYPE T = OBJECT METHODS m(); END;\nEND I.\n"}},
                "I");
    ASSERT_TRUE(src.Ok()) << src.Errors();
    std::ostringstream err;
    try {
      GenCode::Do(src.Ctx(), Type::Qid{Fixtures::A("I"), Fixtures::A("T")}, "Nowhere", "StableI",
                  "StableIRep", err);
      ADD_FAILURE() << "no error for " << c.pragma;
    } catch (const DurastubError::E& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// A procedure type that takes itself is converted and checked to the end:
// as an update method's argument it is refused like any procedure.
TEST(Do, ASelfReferentialProcedureTypeIsRefusedAsAnArgument) {
  Snippet src({{"I", "INTERFACE I;\n<* STABLE UPDATE METHODS m *>\n"
                     "TYPE P = PROCEDURE (p: P): P;\nT = OBJECT f: P; METHODS m(p: P): P; END;\nEND I.\n"}},
              "I");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  std::ostringstream err;
  try {
    GenCode::Do(src.Ctx(), Type::Qid{Fixtures::A("I"), Fixtures::A("T")}, "I", "StableI", "StableIRep", err);
    ADD_FAILURE() << "no error";
  } catch (const DurastubError::E& e) {
    EXPECT_EQ(e.Message(), "Can't have a procedure as argument or result of a stable object method.\n"
                           "  in method m, formal p");
  }
}

// The module's top scope holds its imports (the representation module's
// among them) and the names it declares; the module and the interfaces
// named alike are another clash.
TEST(CheckNames, TwoOfTheModulesNamesMayNotBeOne) {
  struct Case {
    std::string object, impl, rep;
    std::vector<const char*> imports;  // besides the object's and the runtime's
    std::string message;               // empty: accepted
    const char* formal = nullptr;      // imported too: withdraw's formal p1 has a type of it
  } cases[] = {
      {"Acct", "StableAcct", "StableAcctRep", {"Money", "Log_other", "Replay"}, ""},
      {"Acct", "Methods", "StableAcctRep", {}, ""},
      {"Acct", "T", "StableAcctRep", {}, ""},
      {"Methods", "StableMethods", "StableMethodsRep", {},
       "the module declares Methods and imports an interface of that name; rename the interface"},
      {"Acct", "StableAcct", "StableAcctRep", {"T"},
       "the module declares T and imports an interface of that name; rename the interface"},
      {"Acct", "StableAcct", "StableAcctRep", {"ReplayLog"},
       "the module declares ReplayLog and imports an interface of that name; rename the interface"},
      {"Acct", "StableAcct", "Checkpoint", {},
       "the module declares Checkpoint and imports an interface of that name; rename the "
       "interface"},
      {"Acct", "StableAcct", "StableAcctRep", {"Money", "Log_deposit"},
       "the module declares Log_deposit for update method deposit and imports an interface of "
       "that name; rename the interface"},
      {"Replay_deposit", "S", "SRep", {},
       "the module declares Replay_deposit for update method deposit and imports an interface "
       "of that name; rename the interface"},
      {"StableLog", "StableStableLog", "StableStableLogRep", {},
       "the object interface StableLog has the name of a runtime interface the module imports"},
      {"StableError", "S", "SRep", {},
       "the object interface StableError has the name of a runtime interface the module "
       "imports"},
      // ReplayLog's log: Rd.T would name the object interface's T.
      {"Rd", "StableRd", "StableRdRep", {},
       "the object interface Rd has the name of a runtime interface the module imports"},
      {"Acct", "Acct", "StableAcctRep", {},
       "the implementation module Acct has the name of an interface it imports"},
      {"Acct", "Money", "StableAcctRep", {"Money"},
       "the implementation module Money has the name of an interface it imports"},
      {"Acct", "Rd", "StableAcctRep", {},
       "the implementation module Rd has the name of an interface it imports"},
      {"Acct", "StableAcct", "StableAcct", {},
       "the implementation module StableAcct has the name of an interface it imports"},
      {"Acct", "StableAcct", "Acct", {},
       "the representation module Acct has the name of another interface the module imports"},
      {"Acct", "StableAcct", "StableLog", {},
       "the representation module StableLog has the name of another interface the module "
       "imports"},
      {"Acct", "StableAcct", "Money", {"Money"},
       "the representation module Money has the name of another interface the module imports"},
      // Names of the generated procedures' formals and variables.
      {"self", "S", "SRep", {},
       "the module imports the object interface self, which a name of the generated procedures "
       "hides; rename the interface"},
      {"log", "S", "SRep", {},
       "the module imports the object interface log, which a name of the generated procedures "
       "hides; rename the interface"},
      {"p0_arg", "S", "SRep", {},
       "the module imports the object interface p0_arg, which a name of the generated "
       "procedures hides (update method deposit); rename the interface"},
      {"o", "S", "SRep", {}, ""},
      {"Acct", "S", "o", {},
       "the module imports the representation module o, which a name of the generated "
       "procedures hides; rename the interface"},
      {"Acct", "S", "self", {},
       "the module imports the representation module self, which a name of the generated "
       "procedures hides; rename the interface"},
      {"Acct", "S", "log", {}, ""},
      {"Acct", "S", "err", {}, ""},
      // An interface of a formal's type is written in the replay procedure;
      // one only of a result or an exception is not.
      {"Acct", "S", "SRep", {},
       "the module imports the interface log, which a name of the generated procedures hides "
       "(update method withdraw); rename the interface", "log"},
      {"Acct", "S", "SRep", {"self"}, "", "Money"},
      {"Acct", "S", "SRep", {},
       "the module imports the interface p0_arg, which a name of the generated procedures hides "
       "(update method withdraw); rename the interface", "p0_arg"},
      {"Acct", "S", "SRep", {}, "", "p2_arg"},
  };
  auto named = [](const char* intf) {
    return Fixtures::Named(TestHeap::New<Type::Char>(), intf, "C");
  };
  for (const Case& c : cases) {
    const char* formal = c.formal != nullptr ? c.formal : "Money";
    ImportList::MethodList methods = {
        {Fixtures::A("deposit"), Fixtures::Sig({Type::integer})},
        {Fixtures::A("withdraw"), Fixtures::Sig({Type::integer, named(formal)})}};
    ImportList::T others;
    for (const char* i : {"StableError", "StableLog", "Rd"}) ImportList::Add(others, Fixtures::A(i));
    ImportList::Add(others, Fixtures::A(c.object));
    for (const char* i : c.imports) ImportList::Add(others, Fixtures::A(i));
    ImportList::Add(others, Fixtures::A(formal));
    std::string message;
    try {
      GenCode::CheckNames(Type::Qid{Fixtures::A(c.object), Fixtures::A("T")}, c.impl, c.rep,
                          methods, others);
    } catch (const DurastubError::E& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.message) << c.object << " " << c.impl << " " << c.rep;
  }
}

}  // namespace
