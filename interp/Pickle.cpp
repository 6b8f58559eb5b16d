// Pickle: a traced reference graph as bytes and back, in a format of our
// own. A pickle is a magic text, then the value with REFANY as its static
// type. Each value is written by its static type: ordinals as zigzag
// varints, reals by their bits, sets as their bits, records and arrays
// element by element (open arrays after their length). A reference is a tag:
// NIL, a back reference to a cell met before (which keeps sharing and
// cycles), a text, an atom, or a REF cell or object with its dynamic type
// and then its referent or fields. A type is defined the first time a pickle
// names it, by its name and a description of its structure; Read finds the
// type of the program with that description (the one of that name first).
// The whole pickle is written to the writer at once, after it was made: a
// graph that cannot be pickled leaves the writer as it was.
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "frontend/Scope.h"
#include "interp/Library.h"

namespace M3::Interp::Library {
namespace {

// These six bytes open each pickle, and the reader compares them one by one before it reads
// anything else.
constexpr std::string_view kMagic = "M3PK1\n";
// Deeper graphs (a list of this many cells, unshared) are refused rather
// than risking the host's stack.
constexpr int kMaxDepth = 100000;

// Carries a failure out of the nested writing or reading calls. Pickle.Write and Pickle.Read catch
// it and raise the Modula-3 exception Pickle.Error with the message.
struct PickleError {
  std::string message;
};

// ------------------------------------------------------------ type descriptions

void Describe(const RType* t, std::vector<const RType*>& stack, std::string& out);

// The length in front of a brand or name shows where it ends, whatever characters it holds: the
// brand Atom.T becomes b6:Atom.T. A type with native methods adds its name, since its C++ part
// does not show in its structure.
void DescribeBrand(const RType* t, std::string& out) {
  if (t->branded) out += "b" + std::to_string(t->brand.size()) + ":" + t->brand;
  if (!t->traced) out += "u";
  if (t->native != nullptr) out += "n" + std::to_string(t->name.size()) + ":" + t->name;
}

// A text that two types share when the language counts them the same
// (structure and brands); names of fields, methods and enumeration
// elements are part of it, the names of the types are not.
void Describe(const RType* t, std::vector<const RType*>& stack, std::string& out) {
  if (t == nullptr) {
    out += "-";
    return;
  }
  for (std::size_t i = 0; i < stack.size(); ++i)
    if (stack[i] == t) {
      // A type inside itself is written as the number of levels back up to it, which ends the
      // recursion. For List = REF RECORD next: List END the stack holds the REF and the record, so
      // the field gives ^1; and the whole text is P(R(next:^1;;)).
      out += "^" + std::to_string(stack.size() - 1 - i) + ";";
      return;
    }
  stack.push_back(t);
  // The bounds are part of the description, so a subrange differs from its base type, and INTEGERs
  // of different widths do not match.
  auto range = [&] { out += "[" + std::to_string(t->first) + "," + std::to_string(t->last) + "]"; };
  switch (t->kind) {
    case TypeKind::Integer: out += t->longint ? "L" : "I"; range(); break;
    case TypeKind::Enum:
      out += "E{";
      for (const std::string& e : t->elements) out += e + ",";
      out += "}";
      range();
      break;
    case TypeKind::Boolean: out += "B"; range(); break;
    case TypeKind::Char: out += "C"; range(); break;
    case TypeKind::Real: out += "r"; break;
    case TypeKind::LongReal: out += "l"; break;
    case TypeKind::Extended: out += "x"; break;
    case TypeKind::Text: out += "T"; break;
    case TypeKind::Set: out += "S("; Describe(t->element, stack, out); out += ")"; break;
    case TypeKind::Record:
      out += "R(";
      for (const RField& f : t->fields) {
        out += f.name + ":";
        Describe(f.type, stack, out);
        out += ";";
      }
      out += ")";
      break;
    case TypeKind::Array:
      out += "A(";
      Describe(t->index, stack, out);
      out += ",";
      Describe(t->element, stack, out);
      out += ")";
      break;
    case TypeKind::OpenArray: out += "O("; Describe(t->element, stack, out); out += ")"; break;
    case TypeKind::Ref:
      out += "P";
      DescribeBrand(t, out);
      out += "(";
      Describe(t->element, stack, out);
      out += ")";
      break;
    case TypeKind::Refany: out += "Y"; break;
    case TypeKind::Address: out += "D"; break;
    case TypeKind::Null: out += "N"; break;
    case TypeKind::Object:
      out += "J";
      DescribeBrand(t, out);
      out += "(";
      // The supertype's description covers the inherited fields and methods, so what follows adds
      // just those that this type declares itself.
      Describe(t->super, stack, out);
      for (std::size_t i = t->ownFields; i < t->fields.size(); ++i) {
        out += ";" + t->fields[i].name + ":";
        Describe(t->fields[i].type, stack, out);
      }
      // The methods list also holds methods declared in supertypes; these are passed over here.
      for (const RMethod& m : t->methods)
        if (m.declaredIn == t) {
          out += ";" + m.name + "()";
          Describe(m.sig, stack, out);
        }
      out += ")";
      break;
    case TypeKind::Procedure:
      out += "F(";
      for (const RFormal& f : t->formals) {
        out += std::to_string(static_cast<int>(f.mode));
        Describe(f.type, stack, out);
        out += ";";
      }
      out += ")";
      Describe(t->result, stack, out);
      break;
  }
  // The stack holds the types around the current one and no others. A type used twice side by side
  // is therefore described in full both times.
  stack.pop_back();
}

// The descriptions of a run's types, kept for the run: Read looks types up
// by description, and the types of a run only grow.
struct TypeIndex : NativeState {
  // The description of each type asked for so far, so that the structure is walked once per type.
  std::unordered_map<const RType*, std::string> described;
  // Several types can share one description; they stand in the order of Types().
  std::unordered_map<std::string, std::vector<const RType*>> byDescription;
  std::size_t indexed = 0;  // Types() entries seen
};

// The index is made at the first pickle and shared by the writers and readers of the same program.
// The static_cast relies on the "Pickle" slot holding nothing else.
TypeIndex& IndexOf(Program& p) {
  std::unique_ptr<NativeState>& slot = p.NativeData("Pickle");
  if (slot == nullptr) slot = std::make_unique<TypeIndex>();
  return static_cast<TypeIndex&>(*slot);
}

const std::string& DescriptionOf(TypeIndex& index, const RType* t) {
  auto it = index.described.find(t);
  if (it != index.described.end()) return it->second;
  // Starts with an empty stack, so that the ^ numbers count from this type and the text does not
  // depend on where the type was met.
  std::vector<const RType*> stack;
  std::string d;
  Describe(t, stack, d);
  // The reference stays good when more descriptions are added, because an unordered_map does not
  // move its elements when it grows.
  return index.described.emplace(t, std::move(d)).first->second;
}

// The type of the program named `name` ("I.T", may be empty) with the
// description; NIL when there is none.
const RType* FindByDescription(Program& p, const std::string& name, const std::string& description) {
  TypeIndex& index = IndexOf(p);
  // A named type may not have been made yet in this run: making it by name
  // adds it to Types().
  if (const std::size_t dot = name.find('.'); dot != std::string::npos)
    if (const RType* t = p.FindType(name.substr(0, dot), name.substr(dot + 1));
        t != nullptr && DescriptionOf(index, t) == description)
      return t;
  const auto& types = p.Types();
  // Goes on where the last call stopped, so each type is indexed once. It has to follow the lookup
  // by name, which may have added a type to the list.
  for (; index.indexed < types.size(); ++index.indexed) {
    const RType* t = types[index.indexed].get();
    index.byDescription[DescriptionOf(index, t)].push_back(t);
  }
  auto it = index.byDescription.find(description);
  if (it == index.byDescription.end()) return nullptr;
  // Among types of equal structure the one with the pickled name is preferred; otherwise the first
  // will do, as the language counts them the same.
  for (const RType* t : it->second)
    if (t->name == name) return t;
  return it->second.front();
}

// ------------------------------------------------------------------ writing

class PickleWriter {
 public:
  // One writer makes one pickle: the numbers of cells and types start from 0 with each writer, and
  // Pickle moves the output away at its end.
  PickleWriter(Program& p) : program_(p), index_(IndexOf(p)) {}

  std::string Pickle(const Value& v, const RType* refany) {
    out_ = kMagic;
    Write(v, refany);
    return std::move(out_);
  }

 private:
  void Byte(unsigned b) { out_ += static_cast<char>(b); }
  // Writes seven bits to a byte, the lowest first, with the top bit set while more bytes follow.
  // 300 becomes 0xAC 0x02: its low seven bits 0x2C with the mark, then 300 >> 7 = 2.
  void Unsigned(std::uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<unsigned>(v & 0x7f) | 0x80);
      v >>= 7;
    }
    Byte(static_cast<unsigned>(v));
  }
  void Signed(std::int64_t v) {
    // Zigzag puts the sign in the lowest bit, so that small negative numbers stay short as well:
    // 0, -1, 1, -2 become 0, 1, 2, 3. The shift by 63 gives all ones for a negative v and 0
    // otherwise.
    Unsigned((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  void Chars(std::string_view s) {
    Unsigned(s.size());
    out_ += s;
  }
  void Fixed(std::uint64_t bits, int bytes) {
    // The low byte goes first by arithmetic, so the pickle does not depend on the host's byte
    // order.
    for (int i = 0; i < bytes; ++i) Byte(static_cast<unsigned>((bits >> (8 * i)) & 0xff));
  }

  void TypeRef(const RType* t) {
    auto it = types_.find(t);
    if (it != types_.end()) {
      Unsigned(it->second);
      return;
    }
    // The number is the count before the type is added. The reader holds the same count and knows
    // a number equal to it as the start of a definition, so the name and description have to
    // follow at once.
    const std::uint64_t id = types_.size();
    types_.emplace(t, id);
    Unsigned(id);
    Chars(t->name);
    Chars(DescriptionOf(index_, t));
  }

  // A new cell: true when it was met before (a back reference is written).
  bool Seen(const void* identity) {
    // A fresh cell gets the next number here, before its contents are written. The reader numbers
    // cells in the same order, so Seen must be called exactly once for each text, atom, REF cell
    // or object written.
    auto [it, fresh] = ids_.emplace(identity, ids_.size());
    if (fresh) return false;
    Byte(1);
    Unsigned(it->second);
    return true;
  }

  void Write(const Value& v, const RType* st) {
    // Counts the nested calls of Write. A throw leaves the count raised, which does no harm as the
    // writer is then given up.
    if (++depth_ > kMaxDepth) throw PickleError{"the graph is nested deeper than " + std::to_string(kMaxDepth)};
    switch (st->kind) {
      case TypeKind::Integer:
      case TypeKind::Enum:
      case TypeKind::Boolean:
      case TypeKind::Char: Signed(v.AsInt()); break;
      // A REAL is written as the four bytes of a float; the two wider types take eight. Going by
      // the bits keeps negative zero and the infinities exact.
      case TypeKind::Real: Fixed(std::bit_cast<std::uint32_t>(static_cast<float>(v.AsReal())), 4); break;
      case TypeKind::LongReal:
      case TypeKind::Extended: Fixed(std::bit_cast<std::uint64_t>(v.AsReal()), 8); break;
      case TypeKind::Set: {
        const std::vector<bool>& m = v.AsSet()->members;
        Unsigned(m.size());
        // Eight members to a byte, the first in the lowest bit. A set of ten holding members 0 and
        // 9 takes two bytes, 0x01 and 0x02.
        for (std::size_t i = 0; i < m.size(); i += 8) {
          unsigned b = 0;
          for (std::size_t j = 0; j < 8 && i + j < m.size(); ++j)
            if (m[i + j]) b |= 1u << j;
          Byte(b);
        }
        break;
      }
      case TypeKind::Record: {
        const auto& e = v.AsAgg()->elements;
        // No field count is written, since reader and writer both know it from the type.
        for (std::size_t i = 0; i < st->fields.size(); ++i) Write(e[i], st->fields[i].type);
        break;
      }
      case TypeKind::Array:
        for (const Value& e : v.AsAgg()->elements) Write(e, st->element);
        break;
      case TypeKind::OpenArray:
        Unsigned(v.AsAgg()->elements.size());
        for (const Value& e : v.AsAgg()->elements) Write(e, st->element);
        break;
      case TypeKind::Text:
      case TypeKind::Ref:
      case TypeKind::Refany:
      case TypeKind::Address:
      case TypeKind::Null:
      case TypeKind::Object:
      // These go by the tag of the value rather than by the static type, because a REFANY field,
      // say, may hold a text, an atom, a REF or an object.
      case TypeKind::Procedure: Reference(v); break;
    }
    --depth_;
  }

  // The first byte gives the kind: 0 is NIL, 1 a back reference, 2 a text, 3 a REF cell, 4 an
  // object and 5 an atom. PickleReader::Reference switches on the same numbers, so a change must
  // be made in both.
  void Reference(const Value& v) {
    switch (v.tag()) {
      case Value::Tag::Nil: Byte(0); return;
      case Value::Tag::Text:
        if (Seen(v.Identity())) return;
        Byte(2);
        Chars(v.AsText());
        return;
      case Value::Tag::Ref: {
        RefCell* r = v.AsRef();
        if (Seen(r)) return;
        // This must come before the typecode test, as the atoms' type has typecode -1 and would be
        // refused there. The text alone is written, and the reader makes or finds its own atom
        // from it.
        if (IsAtom(program_, v)) {
          Byte(5);
          Chars(r->referent.AsText());
          return;
        }
        if (r->type->typecode < 0 || !r->type->traced)
          throw PickleError{"a value of type " + Name(r->type) + " cannot be pickled"};
        Byte(3);
        TypeRef(r->type);
        // Seen has already given the cell a number, so a cycle that leads back to it becomes a
        // back reference and the recursion ends.
        Write(r->referent, r->type->element);
        return;
      }
      case Value::Tag::Object: {
        ObjectRep* o = v.AsObject();
        if (Seen(o)) return;
        // State kept in a C++ object has no form in the pickle, so an object that has one is
        // refused instead of being written without it.
        if (o->native != nullptr || !o->type->traced)
          throw PickleError{"an object of type " + Name(o->type) + " cannot be pickled"};
        if (o->ownMethods != nullptr)
          throw PickleError{"an object of type " + Name(o->type) + " with methods given by NEW cannot be pickled"};
        Byte(4);
        TypeRef(o->type);
        // The type's field list includes the inherited fields, so a single loop writes the whole
        // object.
        for (std::size_t i = 0; i < o->type->fields.size(); ++i) Write(o->fields[i], o->type->fields[i].type);
        return;
      }
      case Value::Tag::Proc: throw PickleError{"a procedure cannot be pickled"};
      case Value::Tag::Undefined:
      case Value::Tag::Int:
      case Value::Tag::Real:
      case Value::Tag::Set:
      case Value::Tag::Agg: throw PickleError{"an address or untraced reference cannot be pickled"};
    }
  }

  static std::string Name(const RType* t) { return t->name.empty() ? "(unnamed)" : t->name; }

  Program& program_;
  TypeIndex& index_;
  std::string out_;
  // Numbers by address, in the order the cells were first met; a number is the position of the
  // same cell in the reader's cells_.
  std::unordered_map<const void*, std::uint64_t> ids_;
  std::unordered_map<const RType*, std::uint64_t> types_;
  int depth_ = 0;
};

// ------------------------------------------------------------------ reading

class PickleReader {
 public:
  // Like the writer, a reader serves for one pickle, because cell and type numbers begin anew in
  // each.
  PickleReader(Program& p, Reader& r) : program_(p), rd_(r), heap_(p.heap()) {}

  Value Unpickle(const RType* refany) {
    for (char m : kMagic)
      if (Byte() != static_cast<unsigned char>(m)) throw PickleError{"not a pickle"};
    return Read(refany);
  }

 private:
  unsigned Byte() {
    const int ch = rd_.Get();
    // Running out of input inside a pickle is an error of the pickle. A reader at its end before
    // the first byte is dealt with in Pickle.Read.
    if (ch < 0) throw PickleError{"the pickle ends early"};
    return static_cast<unsigned>(ch);
  }
  std::uint64_t Unsigned() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const unsigned b = Byte();
      // Nine bytes hold 63 bits, so the tenth may add just bit 63. Any value above 1 there, a
      // continuation mark included, would not fit in 64 bits and is refused.
      if (shift == 63 && b > 1) break;
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    throw PickleError{"a number is too long"};
  }
  std::int64_t Signed() {
    const std::uint64_t u = Unsigned();
    // Undoes the zigzag: for u = 3 the half is 1, and ~(1) + 1 is all ones, so the xor gives -2.
    // For an even u the second part is 0 and the half remains.
    return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
  }
  std::uint64_t Fixed(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return v;
  }
  // What is left to read, when the reader knows it.
  std::uint64_t Left() const {
    // With a stream the remaining length is unknown, so the largest number stands in and just the
    // memory budget limits a count.
    return rd_.stream != nullptr ? std::numeric_limits<std::uint64_t>::max() : rd_.data.size() - rd_.pos;
  }
  // A count of things that each take at least `each` bytes of the pickle
  // and a Value of memory: refused when the pickle or the budget cannot hold it.
  std::uint64_t Count(std::uint64_t each) {
    const std::uint64_t n = Unsigned();
    // Taking the smaller of the two before subtracting gives 0, not a huge number, when more is
    // live than the budget allows.
    const std::size_t room = (heap_.Budget() - std::min(heap_.Budget(), heap_.Live())) / sizeof(Value);
    // Dividing what is left avoids the overflow that n * each could have, and an each of 0 skips
    // the division.
    if ((each > 0 && n > Left() / each) || n > room)
      throw PickleError{"a length of " + std::to_string(n) + " is more than the pickle holds"};
    return n;
  }
  std::string Chars() {
    // The length is checked before reserve, so a false length cannot ask for a huge string.
    const std::uint64_t n = Count(1);
    std::string s;
    s.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) s += static_cast<char>(Byte());
    return s;
  }

  const RType* TypeRef() {
    const std::uint64_t id = Unsigned();
    if (id < types_.size()) return types_[id];
    // A number below the count names a known type and one equal to it starts a definition. A
    // greater one has no type to stand for.
    if (id != types_.size()) throw PickleError{"a type is used before it is defined"};
    const std::string name = Chars();
    const std::string description = Chars();
    const RType* t = FindByDescription(program_, name, description);
    if (t == nullptr)
      throw PickleError{"the pickle names a type that the program does not have" +
                        (name.empty() ? std::string() : ": " + name)};
    // Added after the type was found, at the position that equals its number in the pickle.
    types_.push_back(t);
    return t;
  }

  // Whether an element of the type takes a byte of the pickle or more.
  static bool TakesBytes(const RType* t) {
    switch (t->kind) {
      case TypeKind::Record:
        // One field that takes bytes is enough; a record without fields takes none. The recursion
        // ends at references, which take at least their tag byte.
        for (const RField& f : t->fields)
          if (TakesBytes(f.type)) return true;
        return false;
      case TypeKind::Array: return t->count > 0 && TakesBytes(t->element);
      case TypeKind::Integer:
      case TypeKind::Enum:
      case TypeKind::Boolean:
      case TypeKind::Char:
      case TypeKind::Real:
      case TypeKind::LongReal:
      case TypeKind::Extended:
      case TypeKind::Text:
      case TypeKind::Set:
      case TypeKind::OpenArray:
      case TypeKind::Ref:
      case TypeKind::Refany:
      case TypeKind::Address:
      case TypeKind::Null:
      case TypeKind::Object:
      case TypeKind::Procedure: return true;
    }
    return true;
  }

  // Reads n elements into a new aggregate. The caller has to vouch for n: it is the type's own
  // count, or it has been through Count.
  Value Aggregate(const RType* st, std::uint64_t n, const RType* element) {
    Value a = Value::Agg(heap_.NewAggregate(st, static_cast<std::size_t>(n)));
    for (std::uint64_t i = 0; i < n; ++i) a.AsAgg()->elements[i] = Read(element);
    return a;
  }

  Value Read(const RType* st) {
    if (++depth_ > kMaxDepth) throw PickleError{"the pickle is nested deeper than " + std::to_string(kMaxDepth)};
    Value v;
    switch (st->kind) {
      case TypeKind::Integer:
      case TypeKind::Enum:
      case TypeKind::Boolean:
      case TypeKind::Char: {
        const std::int64_t i = Signed();
        // The bounds are those of the static type, so a damaged number cannot become an
        // enumeration or subrange value that the program could not have made.
        if (i < st->first || i > st->last)
          throw PickleError{"the value " + std::to_string(i) + " is outside its type"};
        v = Value::Int(i);
        break;
      }
      case TypeKind::Real: v = Value::Real(std::bit_cast<float>(static_cast<std::uint32_t>(Fixed(4)))); break;
      case TypeKind::LongReal:
      case TypeKind::Extended: v = Value::Real(std::bit_cast<double>(Fixed(8))); break;
      case TypeKind::Set: {
        const std::uint64_t n = Unsigned();
        const std::uint64_t size = static_cast<std::uint64_t>(st->element->last - st->element->first) + 1;
        // The size follows from the element type, so the number read must agree with it before it
        // is used to allocate. Elements 0 .. 9 give 9 - 0 + 1 = 10.
        if (n != size) throw PickleError{"a set of the wrong size"};
        SetRep* s = heap_.NewSet(static_cast<std::size_t>(n));
        v = Value::Set(s);
        for (std::uint64_t i = 0; i < n; i += 8) {
          const unsigned b = Byte();
          for (std::uint64_t j = 0; j < 8; ++j) {
            const bool member = (b >> j) & 1;
            // The last byte may have bits beyond the set's size; they must be 0. A set of ten uses
            // two bits of its second byte, and any of the other six is refused.
            if (i + j < n)
              s->members[i + j] = member;
            else if (member)
              throw PickleError{"a set has members outside its type"};
          }
        }
        break;
      }
      case TypeKind::Record: {
        v = Value::Agg(heap_.NewAggregate(st, st->fields.size()));
        for (std::size_t i = 0; i < st->fields.size(); ++i) v.AsAgg()->elements[i] = Read(st->fields[i].type);
        break;
      }
      case TypeKind::Array: v = Aggregate(st, static_cast<std::uint64_t>(st->count), st->element); break;
      // Elements such as empty records take no bytes, so the rest of the pickle says nothing about
      // their number. Passing 0 leaves the memory budget as the limit.
      case TypeKind::OpenArray: v = Aggregate(st, Count(TakesBytes(st->element) ? 1 : 0), st->element); break;
      case TypeKind::Text:
      case TypeKind::Ref:
      case TypeKind::Refany:
      case TypeKind::Address:
      case TypeKind::Null:
      case TypeKind::Object:
      case TypeKind::Procedure: v = Reference(st); break;
    }
    --depth_;
    return v;
  }

  Value Reference(const RType* st) {
    Value v;
    switch (Byte()) {
      // NIL fits each of the reference types, so it leaves without the type check and takes no
      // number.
      case 0: return Value::Nil();
      case 1: {
        const std::uint64_t id = Unsigned();
        // The writer numbers a cell before it refers back to it, so a number not yet given out
        // means a damaged pickle.
        if (id >= cells_.size()) throw PickleError{"a reference to a value not yet read"};
        v = cells_[id];
        break;
      }
      case 2:
        v = Value::Text(heap_, Chars());
        // Each new cell goes into cells_ in the order in which the writer's Seen numbered it.
        // Leaving one out would shift the back references that follow.
        cells_.push_back(v);
        break;
      case 5:
        // Goes through the program's atom table, so the atom read is the same reference as an
        // equal one the program already has.
        v = AtomOf(program_, Chars());
        cells_.push_back(v);
        break;
      case 3: {
        const RType* t = TypeRef();
        if (t->kind != TypeKind::Ref) throw PickleError{"a REF value of a type that is no REF type"};
        // Checked before the cell is made or its contents are read, since the static type may be
        // narrower than REFANY for a field.
        Fits(t, st);
        RefCell* r = heap_.NewRef(t);
        v = Value::Ref(r);
        // The cell is recorded before its referent is read, so that a cycle inside the referent
        // can refer to it while it is still being filled.
        cells_.push_back(v);
        r->referent = Read(t->element);
        return v;
      }
      case 4: {
        const RType* t = TypeRef();
        // Objects with native state are refused by the writer, so a native type here does not come
        // from it.
        if (t->kind != TypeKind::Object || t->native != nullptr)
          throw PickleError{"an object of a type that is no object type of the program"};
        Fits(t, st);
        ObjectRep* o = heap_.NewObject(t);
        v = Value::Object(o);
        cells_.push_back(v);
        // The fields are read in the order of the type's list, as they were written; the object is
        // in cells_ by now, so a field may point back to it.
        for (std::size_t i = 0; i < t->fields.size(); ++i) o->fields[i] = Read(t->fields[i].type);
        return v;
      }
      default: throw PickleError{"a reference of an unknown kind"};
    }
    // Texts, atoms and back references come here to be checked. A back reference needs it in
    // particular: the cell fitted where it was first read, but this place may have another static
    // type.
    const RType* dynamic = v.tag() == Value::Tag::Text ? program_.TypeOf(TextNode())
                           : v.AsRef() != nullptr      ? v.AsRef()->type
                                                       : v.AsObject()->type;
    // A text fits just TEXT and REFANY. Other values fit when their type is a subtype of the
    // static one or has the same structure.
    if (v.tag() == Value::Tag::Text ? st->kind != TypeKind::Text && st->kind != TypeKind::Refany
                                    : !dynamic->IsSubtypeOf(st) && !Same(dynamic, st))
      throw PickleError{"a value whose type does not fit where it is read"};
    return v;
  }

  static const TypeNode* TextNode() { return Scope::Standard(Predef::Text); }

  // Ref types that the language counts the same may be distinct RTypes.
  bool Same(const RType* a, const RType* b) {
    TypeIndex& index = IndexOf(program_);
    // The kinds are compared first, which spares making the descriptions of types that cannot
    // match.
    return a->kind == b->kind && DescriptionOf(index, a) == DescriptionOf(index, b);
  }

  void Fits(const RType* dynamic, const RType* st) {
    if (!dynamic->IsSubtypeOf(st) && !Same(dynamic, st))
      throw PickleError{"a value of type " + (dynamic->name.empty() ? std::string("(unnamed)") : dynamic->name) +
                        " where " + (st->name.empty() ? std::string("another type") : st->name) + " is read"};
  }

  Program& program_;
  Reader& rd_;
  Heap& heap_;
  // The cells read so far, by number; back references index it.
  std::vector<Value> cells_;
  // The types defined so far, by number, matching types_ of the writer.
  std::vector<const RType*> types_;
  int depth_ = 0;
};

const RType* Refany(Program& p) { return p.TypeOf(Scope::Standard(Predef::Refany)); }

}  // namespace

void InstallPickle(Natives& n) {
  n.Procedure("Pickle", "Write", [](NativeCall& c) {
    Writer& w = WriterOf(c, c.Arg(0));
    std::string bytes;
    try {
      bytes = PickleWriter(c.program).Pickle(c.Arg(1), Refany(c.program));
    } catch (const PickleError& e) {
      RaiseException(c, "Pickle", "Error", Value::Text(c.heap(), e.message));
    }
    // Reached only with a complete pickle, as RaiseException does not return. Put stands outside
    // the try, so the writer gets either the whole pickle or nothing from it.
    Put(c, w, bytes);
    return Value();
  });
  n.Procedure("Pickle", "Read", [](NativeCall& c) {
    Reader& r = ReaderOf(c, c.Arg(0));
    // Tells a normal end from a broken pickle: no bytes left raises Rd.EndOfFile, while an end in
    // the middle raises Pickle.Error. A program can so read several pickles in a row until the
    // end.
    if (r.AtEnd()) RaiseException(c, "Rd", "EndOfFile");
    try {
      // Reading stops right after the value, so the reader then stands at what follows the pickle.
      // After an error the bytes read so far stay consumed.
      return PickleReader(c.program, r).Unpickle(Refany(c.program));
    } catch (const PickleError& e) {
      RaiseException(c, "Pickle", "Error", Value::Text(c.heap(), e.message));
    }
  });
}

}  // namespace M3::Interp::Library
