/*
 * Holds the typing rules for operators, builtin functions, selections and constructors, apart from
 * any walk over expressions. Callers hand in facts about the operand types and get back a result
 * class, an index or the text of a message. For operators, Asked names the facts that count and
 * Binary or Unary turns them into a result; for builtins, Arity judges the number of arguments and
 * Lacks judges them one at a time. The Mismatch functions word the failures. Only BindRecord
 * reports errors, through the function it is given, and no state is kept here between calls.
 */
#include "frontend/Typer.h"

#include <iterator>

#include "base/Internal.h"
#include "frontend/Check.h"

namespace M3::Typer {

// Answers from the operator alone, whether or not its operands fit. The switch has no default
// label, so a compiler can warn when Op gains a value that is not placed here.
bool IsBoolean(Op op) {
  switch (op) {
    case Op::Or:
    case Op::And:
    case Op::Not:
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
    case Op::In: return true;
    case Op::Add:
    case Op::Sub:
    case Op::Concat:
    case Op::Mul:
    case Op::Slash:
    case Op::Div:
    case Op::Mod:
    case Op::Plus:
    case Op::Minus: return false;
  }
  return false;
}

// Maps the facts about an operand pair to the class of the result, with Error when none of the
// facts the operator accepts holds. The flags it reads for an operator must also be set for that
// operator in Asked.
Yields Binary(Op op, const Pair& p) {
  switch (op) {
    case Op::Or:
    case Op::And: return p.booleans ? Yields::Boolean : Yields::Error;
    case Op::Eq:
    case Op::Ne: return p.comparable ? Yields::Boolean : Yields::Error;
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
      return p.ordinals || p.reals || p.sets || p.addresses ? Yields::Boolean : Yields::Error;
    case Op::In: return p.member ? Yields::Boolean : Yields::Error;
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
      // The first flag that holds decides the result, so integers win over the flags tested below.
      if (p.integers) return Yields::Integer;
      if (p.reals) return Yields::Real;
      if (p.sets) return Yields::Set;
      // An address with an offset stays an address under Add and Sub but has no product. Two
      // addresses can only be subtracted, which gives a Difference; adding them falls through to
      // Error.
      if (p.offset && op != Op::Mul) return Yields::Address;
      if (p.addresses && op == Op::Sub) return Yields::Difference;
      return Yields::Error;
    case Op::Slash:
      if (p.reals) return Yields::Real;
      return p.sets ? Yields::Set : Yields::Error;
    case Op::Div:
    case Op::Mod: return p.integers ? Yields::Integer : Yields::Error;
    case Op::Concat: return p.texts ? Yields::Text : Yields::Error;
    case Op::Not:
    case Op::Plus:
    case Op::Minus: break;  // unary
  }
  return Yields::Error;
}

// Sets the flags that Binary reads for op, so a caller can tell which facts are worth working out.
// A new rule in Binary needs its flag here too.
Pair Asked(Op op) {
  Pair p;
  switch (op) {
    case Op::Or:
    case Op::And: p.booleans = true; break;
    case Op::Eq:
    case Op::Ne: p.comparable = true; break;
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: p.ordinals = p.reals = p.sets = p.addresses = true; break;
    case Op::In: p.member = true; break;
    case Op::Add:
    case Op::Sub:
    // The three operators share one set. For Mul this includes offset and addresses, which Binary
    // then does not accept.
    case Op::Mul: p.integers = p.reals = p.sets = p.offset = p.addresses = true; break;
    case Op::Slash: p.reals = p.sets = true; break;
    case Op::Div:
    case Op::Mod: p.integers = true; break;
    case Op::Concat: p.texts = true; break;
    case Op::Not:
    case Op::Plus:
    case Op::Minus: break;
  }
  return p;
}

namespace {

// What a binary operator takes, for messages.
const char* Wanted(Op op) {
  // The unary operators are listed as well, because the Mismatch for a single operand takes its
  // wording from this same table.
  switch (op) {
    case Op::Or:
    case Op::And: return "BOOLEAN operands";
    case Op::Eq:
    case Op::Ne: return "operands of one type";
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: return "two ordinals, reals or sets of one type";
    case Op::In: return "an ordinal and a set of its type";
    case Op::Add:
    case Op::Sub:
    case Op::Mul: return "two integers, reals or sets of one type";
    case Op::Slash: return "two reals or sets of one type";
    case Op::Div:
    case Op::Mod: return "two integers";
    case Op::Concat: return "two TEXTs";
    case Op::Not: return "a BOOLEAN operand";
    case Op::Plus:
    case Op::Minus: return "a number";
  }
  return "other operands";
}

}  // namespace

std::string Mismatch(Op op, TypeNode* x, TypeNode* y) {
  return std::string("'") + OpText(op) + "' needs " + Wanted(op) + ", found " +
         Check::DescribeNamed(x) + " and " + Check::DescribeNamed(y);
}

// Anything other than Not is treated as a sign, so callers must pass only unary operators. A sign
// keeps the class of its operand, and integer is tested before real.
Yields Unary(Op op, bool boolean, bool integer, bool real) {
  if (op == Op::Not) return boolean ? Yields::Boolean : Yields::Error;
  if (integer) return Yields::Integer;
  return real ? Yields::Real : Yields::Error;
}

std::string Mismatch(Op op, TypeNode* operand) {
  // A sign is announced as unary, since Plus and Minus would otherwise read like the operators
  // with two operands.
  std::string name = op == Op::Not ? "NOT" : std::string("unary '") + OpText(op) + "'";
  return name + " needs " + Wanted(op) + ", found " + Check::DescribeNamed(operand);
}

namespace {

// The least and the greatest number of arguments, both included.
struct Counts {
  std::size_t lo, hi;
};

// The largest size_t stands for no upper limit, so the comparison n <= hi holds for every n
// without a special case.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);

Counts CountsOf(Scope::Builtin fn) {
  using Scope::Builtin;
  switch (fn) {
    case Builtin::Abs:
    case Builtin::Adr:
    case Builtin::Adrsize:
    case Builtin::Bitsize:
    case Builtin::Bytesize:
    case Builtin::Dispose:
    case Builtin::First:
    case Builtin::Last:
    case Builtin::Number:
    case Builtin::Ord:
    case Builtin::Typecode: return {1, 1};
    case Builtin::Ceiling:
    case Builtin::Dec:
    case Builtin::Float:
    case Builtin::Floor:
    case Builtin::Inc:
    case Builtin::Round:
    case Builtin::Trunc: return {1, 2};
    case Builtin::Istype:
    case Builtin::Loophole:
    case Builtin::Max:
    case Builtin::Min:
    case Builtin::Narrow:
    case Builtin::Val: return {2, 2};
    case Builtin::Subarray: return {3, 3};
    case Builtin::New: return {1, kAny};
  }
  // A builtin not listed above gets no limits, so Arity accepts any number of arguments for it.
  return {0, kAny};
}

}  // namespace

std::string Named(Scope::Builtin fn) { return std::string("'") + Scope::BuiltinName(fn) + "'"; }

// Returns an empty string when n is acceptable, else the message.
std::string Arity(Scope::Builtin fn, std::size_t n) {
  auto [lo, hi] = CountsOf(fn);
  if (n >= lo && n <= hi) return {};
  // With no upper limit, only too few arguments can lead here: for New that means none at all.
  if (hi == kAny) return Named(fn) + " takes a type and its initial values";
  // Joining the limits with "or" is right because lo and hi differ by at most 1 in the table.
  // Limits {1, 2} with n = 3 read "takes 1 or 2 arguments, found 3".
  std::string want =
      lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi);
  return Named(fn) + " takes " + want + (hi == 1 ? " argument" : " arguments") + ", found " +
         std::to_string(n);
}

// Tells what argument i, counted from 0, fails to be, or Nothing when it fits. Nothing is also the
// answer for the builtins grouped at the end, so for them it does not mean that the argument was
// checked.
Needs Lacks(Scope::Builtin fn, std::size_t i, const Argument& a) {
  using Scope::Builtin;
  switch (fn) {
    case Builtin::First:
    case Builtin::Last: return a.ordinal || a.array || a.real ? Needs::Nothing : Needs::BoundedType;
    case Builtin::Number: return a.ordinal || a.array ? Needs::Nothing : Needs::CountedType;
    case Builtin::Ord: return a.ordinal ? Needs::Nothing : Needs::Ordinal;
    case Builtin::Val:
      // The first argument is the number to convert, the second the ordinal type to convert it to.
      if (i == 0) return a.integer ? Needs::Nothing : Needs::Integer;
      return a.ordinal ? Needs::Nothing : Needs::OrdinalType;
    case Builtin::Abs: return a.integer || a.real ? Needs::Nothing : Needs::Number;
    case Builtin::Float:
      if (i == 0) return a.integer || a.real ? Needs::Nothing : Needs::Number;
      return a.real ? Needs::Nothing : Needs::RealType;
    case Builtin::Floor:
    case Builtin::Ceiling:
    case Builtin::Round:
    case Builtin::Trunc:
      // The operand must be real, while the optional second argument names the integer type of the
      // result.
      if (i == 0) return a.real ? Needs::Nothing : Needs::Real;
      return a.integer ? Needs::Nothing : Needs::IntegerType;
    case Builtin::Adr:
    case Builtin::Adrsize:
    case Builtin::Bitsize:
    case Builtin::Bytesize:
    case Builtin::Dec:
    case Builtin::Dispose:
    case Builtin::Inc:
    case Builtin::Istype:
    case Builtin::Loophole:
    case Builtin::Max:
    case Builtin::Min:
    case Builtin::Narrow:
    case Builtin::New:
    case Builtin::Subarray:
    case Builtin::Typecode: break;  // checked where they are allowed
  }
  return Needs::Nothing;
}

namespace {

// What a need asks for, after "needs ".
const char* Wanted(Needs needs) {
  switch (needs) {
    // Being asked to word a need that was met is an error in the caller, so it is treated as an
    // internal failure and not as a message for the user.
    case Needs::Nothing: Internal::Fail("a mismatch of an argument that fits");
    case Needs::Ordinal: return "an ordinal value";
    case Needs::Integer: return "an integer";
    case Needs::Number: return "a number";
    case Needs::Real: return "a floating-point number";
    case Needs::OrdinalType: return "an ordinal type";
    case Needs::RealType: return "a floating-point type";
    case Needs::IntegerType: return "INTEGER or LONGINT";
    case Needs::BoundedType: return "an ordinal, array or floating-point type";
    case Needs::CountedType: return "an ordinal or array type";
  }
  return "";
}

// Takes an index from 0 and gives the place counted from 1: 0 is "first", 2 is "third", 3 becomes
// "4th".
std::string Place(std::size_t i) {
  static constexpr const char* kPlaces[] = {"first", "second", "third"};
  return i < std::size(kPlaces) ? kPlaces[i] : std::to_string(i + 1) + "th";
}

}  // namespace

// Must be called with a need other than Nothing. A null found leaves out the closing part that
// describes the type given.
std::string Mismatch(Scope::Builtin fn, Needs needs, TypeNode* found) {
  // The type INTEGER or LONGINT is told as that, whatever was given.
  if (needs == Needs::IntegerType)
    return Named(fn) + " needs INTEGER or LONGINT as its second argument";
  std::string message = Named(fn) + " needs " + Wanted(needs);
  return found == nullptr ? message : message + ", found " + Check::DescribeNamed(found);
}

std::string NotAType(Scope::Builtin fn, std::size_t i, bool valueToo, const char* found) {
  // A need that no argument meets is the type the argument has to be.
  Needs needs = Lacks(fn, i, Argument{});
  // For argument 1 of Val the empty Argument lacks OrdinalType, so the text asks for "an ordinal
  // type as its second argument". Where Lacks has no rule, it asks for just "a type".
  std::string want = valueToo                  ? "a type or a value"
                     : needs == Needs::Nothing ? "a type"
                                               : Wanted(needs);
  return Named(fn) + " needs " + want + " as its " + Place(i) + " argument, found " + found;
}

// Narrower than the ordering operators: Binary also compares sets and addresses, which are not
// accepted here.
bool MinMaxFit(const Pair& p) { return p.ordinals || p.reals; }

std::string MinMaxMismatch(Scope::Builtin fn, TypeNode* x, TypeNode* y) {
  return Named(fn) + " needs two ordinals or two reals of one type, found " +
         Check::DescribeNamed(x) + " and " + Check::DescribeNamed(y);
}

// LONGINT keeps its own type; every other base, enumerations included, gives INTEGER.
TypeNode* OrdType(TypeNode* base) {
  return Check::IsPredef(base, Predef::Longint) ? base : Scope::Standard(Predef::Integer);
}

// Returns the position of name in t, or one of two failures: kNoElement when t is an enumeration
// without that name, kNoEnumeration when t offers nothing to select from. Callers can choose their
// message by the difference. The members argument is passed on to the look-up and has to outlive
// this call only as far as the caller reuses it.
int Element(Check::MemberIndexes& members, TypeNode* t, const Symbol* name) {
  // BOOLEAN selects TRUE and FALSE; any other name is no selection from
  // it, as from a type that has no elements.
  if (Check::IsPredef(t, Predef::Boolean)) {
    int b = Check::BooleanElement(name);
    return b >= 0 ? b : kNoEnumeration;
  }
  auto* e = dyn_cast<EnumType>(t);
  if (e == nullptr) return kNoEnumeration;
  int i = Check::MemberPosition(
      members, e, e->elements.size(), [&](std::size_t k) { return e->elements[k].sym; }, name);
  return i < 0 ? kNoElement : i;
}

std::string NotAnElement(const Symbol* name) {
  return Check::Quoted(name) + " is not an element of the enumeration";
}

std::string NotAMethod(const Symbol* name, TypeNode* t) {
  return Check::Quoted(name) + " is not a method of " + Check::DescribeNamed(t);
}

std::string NotAField(const Symbol* name) {
  return Check::Quoted(name) + " is not a field of the record";
}

std::string NotSelectable(const Symbol* name, TypeNode* t) {
  return Check::Quoted(name) + " can't be selected from " + Check::DescribeNamed(t);
}

std::string NotConstructible(TypeNode* t) {
  return "a constructor needs an array, record or set type, found " + Check::DescribeNamed(t);
}

namespace {

// Gives the number of fields and not of values, so the text is the same however many values are in
// excess.
std::string TooManyValues(std::size_t fields) {
  return "too many values for the record's " + std::to_string(fields) +
         (fields == 1 ? " field" : " fields");
}

}  // namespace

// The order of this list defines the field numbers that BindRecord stores: a, b: T; c: U gives 0,
// 1 and 2, with a and b sharing one group. The entries point into r's groups, which must stay in
// place while the list is used.
std::vector<Field> Fields(RecordType* r) {
  std::vector<Field> fields;
  for (FieldGroup& g : r->fields)
    for (const Ident& id : g.names) fields.push_back({id.sym, &g});
  return fields;
}

// Matches constructor values to fields by position, then by name. The find function must return an
// index into fields, or a negative number for an unknown name, since its result is used as an
// index unchecked. For fields a, b, c and the values 1, c := 2 the binding is 0 and 2, and b then
// needs a default.
Binding BindRecord(const ConstructorExpr* k, const std::vector<Field>& fields,
                   const std::function<int(const Symbol*)>& find,
                   const std::function<void(Pos, const std::string&)>& error) {
  Binding b;
  // One entry per value, in the order written. A value that is refused keeps kUnbound, so the
  // entries still line up with k->elts.
  b.field.assign(k->elts.size(), kUnbound);
  std::vector<bool> given(fields.size(), false);
  // Clearing ok also ends the loop over missing fields after its first message, so at most one
  // missing field is told.
  auto fail = [&](Pos at, const std::string& message) {
    error(at, message);
    b.ok = false;
  };
  // Advances only for values given by position; a named value leaves it alone.
  std::size_t next = 0;
  bool named = false;
  bool tooMany = false;
  for (std::size_t e = 0; e < k->elts.size(); ++e) {
    const ConsElt& elt = k->elts[e];
    std::size_t i = 0;
    if (elt.name.sym != nullptr) {
      // Set before the look-up, so even an unknown name rules out values by position after it.
      named = true;
      int found = find(elt.name.sym);
      if (found < 0) {
        fail(elt.name.pos, NotAField(elt.name.sym));
        continue;
      }
      i = static_cast<std::size_t>(found);
    } else if (named) {
      fail(elt.value->pos, "a value by position can't follow one by name");
      continue;
    } else if (next >= fields.size()) {
      // Told once: every further value is as many too many.
      if (!tooMany) fail(elt.value->pos, TooManyValues(fields.size()));
      tooMany = true;
      continue;
    } else {
      i = next++;
    }
    // Catches a name that repeats an earlier name as well as one that hits a field already filled
    // by position: with a as the first field, 1, a := 2 gives field 0 twice. The first value keeps
    // the field.
    if (given[i]) {
      fail(elt.value->pos, "field " + Check::Quoted(fields[i].name) + " given twice");
      continue;
    }
    given[i] = true;
    b.field[e] = i;
  }
  // A missing field is only told when the values themselves bind: after an
  // unknown name it would likely be the field that was meant.
  for (std::size_t i = 0; i < fields.size() && b.ok; ++i)
    if (!given[i] && fields[i].group->dflt == nullptr)
      fail(k->pos, "no value for field " + Check::Quoted(fields[i].name));
  return b;
}

std::string NotIndexable(TypeNode* t) {
  return "only an array can be indexed, found " + Check::DescribeNamed(t);
}

std::string BadIndex(TypeNode* t) {
  return "an index must be of the array's index type, found " + Check::DescribeNamed(t);
}

// The value is written as a number whatever t is, so for an enumeration the message shows the
// position and not an element name.
std::string OutOfRange(std::int64_t value, TypeNode* t) {
  return "value " + std::to_string(value) + " is out of the range of " + Check::DescribeNamed(t);
}

}  // namespace M3::Typer
