/*
 * Builds the predefined types and turns a graph of types into Modula-3 text. ToText answers with a
 * type's name when asked to and there is one; otherwise Spelled picks the form by the kind tag and
 * asks for the parts by name, so a cycle ends at the first named type on it. A TextStyle handed
 * down the walk supplies the signature and method texts and the printer's name for internal
 * errors. The exported constants point into one static object, and the predicates and printers
 * recognise predefined types by comparing those pointers.
 */
#include "type/Type.h"

#include <cstdint>
#include <limits>

#include "base/Internal.h"
#include "base/TextJoin.h"
#include "type/ValueProc.h"

namespace Type {

namespace {

// The sixteen predefined types, built together on first use into one
// constant object. Later members refer to earlier ones.
struct Predefineds {
  // Adds storage for the name to a type class and points the type's name at it. Since the object
  // points into itself, a copy would still refer to the original's name.
  template <class C>
  struct Named : C {
    Qid qid;
    // The base part exists before this body runs, so its name can be set here. The shared
    // interface atom is what Predefined looks for.
    explicit Named(const char* item) : qid{Atom::Constant(""), Atom::Constant(item)} {
      this->name = &qid;
    }
  };

  // The bounds are 32-bit whatever the host's word size. They are members, so they live as long as
  // the subranges that point at them.
  Value::Ordinal minInteger{std::numeric_limits<std::int32_t>::min()};
  Value::Ordinal maxInteger{std::numeric_limits<std::int32_t>::max()};
  Value::Ordinal zero{0};
  Named<Subrange> integer{"INTEGER"};
  Named<Subrange> cardinal{"CARDINAL"};
  Named<UserDefined> boolean{"BOOLEAN"};
  Named<Char> char_{"CHAR"};
  Named<Real> real{"REAL"};
  Named<LongReal> longreal{"LONGREAL"};
  Named<Extended> extended{"EXTENDED"};
  Named<Wide> longint{"LONGINT"};
  Named<Wide> widechar{"WIDECHAR"};
  Named<Reference> refany{"REFANY"};
  Named<Reference> address{"ADDRESS"};
  Named<Object> root{"ROOT"};
  Named<Object> untracedRoot{"UNTRACED ROOT"};
  Named<Reference> null{"NULL"};
  Named<Opaque> text{"TEXT"};
  Named<Opaque> mutex{"MUTEX"};

  Predefineds() {
    // Code that looks at a subrange's base has to test for INTEGER itself first, because following
    // base from here leads back to the same object.
    integer.base = &integer;
    integer.min = &minInteger;
    integer.max = &maxInteger;
    integer.fromFirst = true;
    integer.toLast = true;
    cardinal.base = &integer;
    cardinal.min = &zero;
    cardinal.max = &maxInteger;
    // fromFirst stays false because CARDINAL starts at 0; only its upper bound is the last
    // INTEGER.
    cardinal.toLast = true;
    boolean.elements = {Atom::Constant("FALSE"), Atom::Constant("TRUE")};
    // Only REFANY and ROOT are marked. The other references keep the default false, NULL, TEXT and
    // MUTEX included, so this flag alone does not tell whether a type is traced; Untraced does.
    refany.traced = true;
    root.traced = true;
    // TEXT is an opaque object type: its class interface reveals it.
    text.super = &root;
    mutex.super = &root;
  }
};

// The object is built by the first call and never changes afterwards; the static keeps its address
// fixed, as the pointers inside and outside it require.
const Predefineds& Std() {
  static const Predefineds types;
  return types;
}

}  // namespace

// Compared by identity with the interface atoms made in Named, so this relies on Atom::Constant
// giving the same atom for the same text.
const Atom::T emptyAtom = Atom::Constant("");
const Subrange* const integer = &Std().integer;
const Subrange* const cardinal = &Std().cardinal;
const UserDefined* const boolean = &Std().boolean;
const Char* const char_ = &Std().char_;
const Real* const real = &Std().real;
const LongReal* const longreal = &Std().longreal;
const Extended* const extended = &Std().extended;
const Wide* const longint = &Std().longint;
const Wide* const widechar = &Std().widechar;
const Reference* const refany = &Std().refany;
const Reference* const address = &Std().address;
const Object* const root = &Std().root;
const Object* const untracedRoot = &Std().untracedRoot;
const Reference* const null = &Std().null;
const Opaque* const text = &Std().text;
const Opaque* const mutex = &Std().mutex;

// An anonymous type is not predefined. The argument must not be NIL, as it is dereferenced at
// once.
bool Predefined(const T* t) { return t->name != nullptr && t->name->intf == emptyAtom; }

// The NIL test comes first because Predefined dereferences its argument. A const reference is
// enough for writing, since the memo fields are mutable.
const T& Memo(const T* t) {
  if (t == nullptr || Predefined(t)) Internal::Fail("Type.Memo met a predefined type or NIL");
  return *t;
}

bool NamedType(const T* t) {
  if (t == nullptr) Internal::Fail("Type.NamedType met NIL");
  return t->name != nullptr;
}

// Only opaque types are followed upwards, because their supertype is merely the best one known.
// TEXT leads to ROOT, which is an object and so gives false.
bool MayBeRefAny(const T* t) {
  if (t == refany) return true;
  if (const auto* o = dyn_cast<Opaque>(t)) return MayBeRefAny(o->super);
  return false;
}

bool Untraced(const Reference* r) {
  while (r != nullptr) {
    // These identity tests must precede the walk. UNTRACED ROOT is an object without a supertype,
    // so walking on from it would run off the chain and answer false; NULL has traced unset and
    // would otherwise count as untraced.
    if (r == address || r == untracedRoot) return true;
    if (r == root || r == refany || r == null) return false;
    if (const auto* o = dyn_cast<Object>(r))
      r = o->super;
    else if (const auto* o = dyn_cast<Opaque>(r))
      r = o->super;
    else
      return !r->traced;
  }
  // The chain ran out without meeting a root, so the type counts as traced.
  return false;
}

std::string QidToText(const Qid* q) {
  if (q == nullptr) Internal::Fail("QidToText met a NIL name");
  if (q->intf == emptyAtom) return Atom::ToText(q->item);
  return Atom::ToText(q->intf) + "." + Atom::ToText(q->item);
}

std::string_view ModeText(Mode m) {
  switch (m) {
    case Mode::Value:
      return "";
    case Mode::Var:
      return "VAR ";
    case Mode::Readonly:
      return "READONLY ";
  }
  // Reached only when the enumeration holds a value outside its three members.
  Internal::Fail("ModeText met an unknown mode");
}

namespace {

// Shares its name with the namespace Internal. The qualified call still works, because a name
// before "::" is looked up without regard to functions.
[[noreturn]] void Internal(const TextStyle& style, const std::string& what) {
  Internal::Fail(std::string(style.printer) + " met " + what);
}

// Type's own text, as Type::ToText(t, byName) gives it.
constexpr TextStyle kModel{"Type.ToText", SignatureText, MethodsText};

// Gives nothing when there is no default, so callers append it without testing. There is no blank
// in front: a field a with default 5 reads "a: INTEGER:= 5".
std::string DefaultText(const Value::T* value, const T* type) {
  return value == nullptr ? "" : ":= " + ValueProc::ToText(value, type);
}

std::string FieldsToText(const std::vector<Field*>& fields, const TextStyle& style) {
  return TextJoin::Join(fields, "; ", [&style](const Field* f) {
    return Atom::ToText(f->name) + ": " + ToText(f->type, true, style) +
           DefaultText(f->default_, f->type);
  });
}

// The blank after the mode is added even when the mode text is empty, so a value parameter x reads
// " x: INTEGER" and a VAR one has two blanks before its name.
std::string FormalsToText(const std::vector<Formal*>& formals) {
  return TextJoin::Join(formals, "; ", [](const Formal* f) {
    return std::string(ModeText(f->mode)) + " " + (f->outOnly ? "<*OUT*> " : "") +
           Atom::ToText(f->name) + ": " + ToText(f->type, true) + DefaultText(f->default_, f->type);
  });
}

// Absent and empty lists differ: absent means any exception may be raised, while an empty list
// prints no clause, which in Modula-3 means that none may.
std::string RaisesText(const std::optional<std::vector<Exception*>>& raises) {
  if (!raises) return " RAISES ANY";
  if (raises->empty()) return "";
  return " RAISES {" +
         TextJoin::Join(*raises, ", ", [](const Exception* e) { return QidToText(e->qid); }) + "}";
}


// Whether the spelled-out text of t ends in a procedure signature.
bool EndsInSignature(const T* t) {
  // Follows the part that is printed last: the target of a reference, the element of an array, the
  // base of a packed type. A named type stops the walk, since only its name is printed. So REF
  // PROCEDURE () gives true, and a record holding a procedure gives false because its text closes
  // with END.
  while (t != nullptr && t->name == nullptr) {
    switch (t->kind) {
      case Kind::Procedure: return true;
      case Kind::Ref: t = cast<Ref>(t)->target; break;
      case Kind::Array:
      case Kind::OpenArray: t = cast<Array>(t)->element; break;
      case Kind::Packed: t = cast<Packed>(t)->base; break;
      case Kind::Char:
      case Kind::UserDefined:
      case Kind::Subrange:
      case Kind::Real:
      case Kind::LongReal:
      case Kind::Extended:
      case Kind::Wide:
      case Kind::Reference:
      case Kind::Object:
      case Kind::Opaque:
      case Kind::Record:
      case Kind::Set: return false;
    }
  }
  return false;
}

std::string MethodDefaultText(const MethodDefault* d) {
  if (d == nullptr) return "";
  switch (d->kind) {
    case MethodDefaultKind::Proc: return ":= " + QidToText(cast<MethodDefault1>(d)->qid);
    case MethodDefaultKind::ObjectMethod: {
      const auto* d2 = cast<MethodDefault2>(d);
      return ":= " + ToText(d2->obType, true) + "." + Atom::ToText(d2->method);
    }
  }
  Internal(kModel, "a method default of unknown class");
}

std::string ElementText(const UserDefined* e, std::int64_t ord, const TextStyle& style) {
  // The negative test comes first, as the cast to an unsigned size would turn -1 into a huge
  // index.
  if (ord < 0 || static_cast<std::size_t>(ord) >= e->elements.size()) {
    Internal(style, "a subrange bound outside its enumeration");
  }
  return Atom::ToText(e->elements[static_cast<std::size_t>(ord)]);
}

// INTEGER is tested first: it is its own base.
std::string SubrangeText(const Subrange* s, const TextStyle& style) {
  // CARDINAL has no such shortcut: spelled out, it is a range starting at 0. Both bounds of other
  // subranges must be set, as they are read unchecked.
  if (s == integer) return "INTEGER";
  const std::int64_t lo = s->min->ord;
  const std::int64_t hi = s->max->ord;
  if (s->base == integer || s->base == cardinal) {
    return "[" + ValueProc::IntegerText(lo) + ".." + ValueProc::IntegerText(hi) + "]";
  }
  if (s->base == char_) {
    return "[VAL(" + std::to_string(lo) + ", CHAR) .. VAL(" + std::to_string(hi) + ", CHAR)]";
  }
  const auto* e = dyn_cast<UserDefined>(s->base);
  if (e == nullptr) Internal(style, "a subrange whose base is not INTEGER, CHAR or an enumeration");
  // BOOLEAN's FALSE and TRUE are predeclared: they stand bare.
  if (e == boolean) return "[" + ElementText(e, lo, style) + ".." + ElementText(e, hi, style) + "]";
  // Each bound is qualified with the enumeration's text, as in
  // [Intf.Colors.Green..Intf.Colors.Blue].
  const std::string b = ToText(e, true, style);
  return "[" + b + "." + ElementText(e, lo, style) + ".." + b + "." + ElementText(e, hi, style) +
         "]";
}

// The brand flag alone prints nothing: only a brand text makes "BRANDED".
std::string BrandText(const Reference* r) {
  return r->brand == nullptr ? ""
                             : "BRANDED " + ValueProc::TextLiteral(Atom::ToText(r->brand)) + " ";
}

// An object without a declared supertype starts with a blank, because ToText gives nothing for
// NIL.
std::string ObjectText(const Object* o, const TextStyle& style) {
  return ToText(o->super, true, style) + " " + BrandText(o) + "OBJECT\n" +
         FieldsToText(o->fields, style) + "\nMETHODS\n" + style.methods(o->methods) + "\nEND";
}

std::string RefText(const Ref* r, const TextStyle& style) {
  return (r->traced ? "" : "UNTRACED ") + BrandText(r) + "REF " + ToText(r->target, true, style);
}

// For an open array the index is NIL and prints as nothing, which leaves two blanks before OF.
std::string ArrayText(const Array* a, const TextStyle& style) {
  return "ARRAY " + ToText(a->index, true, style) + " OF " + ToText(a->element, true, style);
}

std::string Spelled(const T* t, const TextStyle& style) {
  switch (t->kind) {
    case Kind::Char:
      return "CHAR";
    case Kind::UserDefined:
      return "{" + TextJoin::Join(cast<UserDefined>(t)->elements, ", ", Atom::ToText) + "}";
    case Kind::Subrange: return SubrangeText(cast<Subrange>(t), style);
    case Kind::Real:
      return "REAL";
    case Kind::LongReal:
      return "LONGREAL";
    case Kind::Extended:
      return "EXTENDED";
    case Kind::Wide:
      // LONGINT and WIDECHAR share one kind, so only the pointer tells them apart.
      return t == longint ? "LONGINT" : "WIDECHAR";
    case Kind::Reference:
      // REFANY, ADDRESS and NULL have this kind and can be printed only by name. The call does not
      // return, so control does not fall into the next case.
      Internal(style, "a plain reference type");
    case Kind::Object: return ObjectText(cast<Object>(t), style);
    case Kind::Ref: return RefText(cast<Ref>(t), style);
    case Kind::Opaque:
      return "***Error*** Opaque type only printed by name: supertype " +
             ToText(cast<Opaque>(t)->super, true, style);
    case Kind::Array:
    // The cast accepts open arrays too, as Array's kind range covers both.
    case Kind::OpenArray: return ArrayText(cast<Array>(t), style);
    case Kind::Packed: {
      const auto* p = cast<Packed>(t);
      return "BITS " + std::to_string(p->size) + " FOR " + ToText(p->base, true, style);
    }
    case Kind::Record: return "RECORD " + FieldsToText(cast<Record>(t)->fields, style) + " END";
    case Kind::Set: return "SET OF " + ToText(cast<Set>(t)->range, true, style);
    case Kind::Procedure: return "PROCEDURE" + style.signature(cast<Procedure>(t)->sig);
  }
  Internal(style, "a type of unknown class");
}

}  // namespace

// byName applies to the outermost type only; the parts are asked for by name. The empty answer for
// NIL is relied on for missing index types and supertypes.
std::string ToText(const T* t, bool byName, const TextStyle& style) {
  if (t == nullptr) return "";
  if (t->name != nullptr && byName) return QidToText(t->name);
  return Spelled(t, style);
}

std::string ToText(const T* t, bool byName) { return ToText(t, byName, kModel); }

// With no parameters, a procedure type as result and both RAISES lists absent, this gives "():
// (PROCEDURE() RAISES ANY) RAISES ANY": the first clause belongs to the result, the second to the
// signature.
std::string SignatureText(const Signature& sig) {
  return "(" + FormalsToText(sig.formals) + ")" +
         (sig.result == nullptr ? "" : ": " + ResultText(sig.result, kModel)) +
         RaisesText(sig.raises);
}

std::string MethodsText(const std::vector<Method*>& methods) {
  return TextJoin::Join(methods, ";\n", [](const Method* m) {
    return Atom::ToText(m->name) + SignatureText(m->sig) + MethodDefaultText(m->default_);
  });
}

std::string ResultText(const T* result, const TextStyle& style) {
  const std::string text = ToText(result, true, style);
  // Prints the result by name and tests it with a walk that stops at names, so a named procedure
  // type gets no parentheses.
  return EndsInSignature(result) ? "(" + text + ")" : text;
}

}  // namespace Type
