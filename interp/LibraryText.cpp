// Text, Word, Fmt, Atom and AtomList.
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <map>

#include "frontend/Scope.h"
#include "interp/Library.h"

namespace M3::Interp::Library {
namespace {

using U64 = std::uint64_t;

// Gives a view of argument i's characters. The tag is tested first, and RuntimeError does not
// return, so callers go on with a real text and need no test of their own.
std::string_view TextArg(NativeCall& c, std::size_t i) {
  const Value& v = c.Arg(i);
  if (v.tag() != Value::Tag::Text) RuntimeError(c, "NIL text");
  return v.AsText();
}

Value Text(NativeCall& c, std::string_view chars) { return Value::Text(c.heap(), chars); }

std::int64_t Int(NativeCall& c, std::size_t i) { return c.Arg(i).AsInt(); }

// Word.T is INTEGER: the front end's INTEGER may be narrower than 64 bits.
int Bits(NativeCall& c) {
  // The width follows from INTEGER's upper bound: a last of 2147483647 has 31 significant bits,
  // and starting the count at 1 for the sign bit makes 32.
  const RType* t = c.program.TypeOf(Scope::Standard(Predef::Integer));
  int bits = 1;
  for (std::uint64_t span = static_cast<U64>(t->last); span != 0; span >>= 1) ++bits;
  return bits;
}
// A shift of a 64-bit value by 64 is undefined in C++, so the full width is a case of its own. For
// 8 bits the result is 0xFF.
U64 Mask(int bits) { return bits >= 64 ? ~U64{0} : (U64{1} << bits) - 1; }
// The argument's bits as an unsigned word of the INTEGER's width.
U64 Word(NativeCall& c, std::size_t i) { return static_cast<U64>(c.Arg(i).AsInt()) & Mask(Bits(c)); }
// A word of that width back as an INTEGER.
Value W(NativeCall& c, U64 w) {
  const int bits = Bits(c);
  w &= Mask(bits);
  // Copies the top bit of a narrower word into the bits above it, so that the int64 has the right
  // sign. With 32 bits, 0xFFFFFFFF becomes -1 and 0x7FFFFFFF stays as it is.
  if (bits < 64 && (w >> (bits - 1)) != 0) w |= ~Mask(bits);
  return Value::Int(static_cast<std::int64_t>(w));
}

// FNV-1a, kept to the non-negative integers of 32 bits.
std::int64_t HashOf(std::string_view t) {
  U64 h = 14695981039346656037ull;
  // The unsigned char keeps characters above 127 from being sign-extended before the xor, so the
  // hash does not depend on whether the host's char is signed.
  for (unsigned char ch : t) h = (h ^ ch) * 1099511628211ull;
  return static_cast<std::int64_t>(h & 0x7fffffff);  // within any INTEGER
}

// Brings the result down to -1, 0 or 1, since string_view::compare promises no more than a sign.
// Characters compare as unsigned, and a text that is a prefix of another comes before it.
int Compare(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The characters of an ARRAY OF CHAR value.
std::string CharsOf(const Value& a) {
  std::string s;
  // A value that is no aggregate gives an empty string rather than an error, so Text.FromChars
  // makes an empty text of it.
  if (a.tag() != Value::Tag::Agg) return s;
  for (const Value& e : a.AsAgg()->elements) s += static_cast<char>(e.AsInt());
  return s;
}

void InstallTextProcs(Natives& n) {
  n.Procedure("Text", "Length", [](NativeCall& c) {
    return Value::Int(static_cast<std::int64_t>(TextArg(c, 0).size()));
  });
  n.Procedure("Text", "Empty", [](NativeCall& c) { return Value::Bool(TextArg(c, 0).empty()); });
  n.Procedure("Text", "Equal", [](NativeCall& c) { return Value::Bool(TextArg(c, 0) == TextArg(c, 1)); });
  n.Procedure("Text", "Compare", [](NativeCall& c) { return Value::Int(Compare(TextArg(c, 0), TextArg(c, 1))); });
  n.Procedure("Text", "Cat", [](NativeCall& c) {
    std::string s(TextArg(c, 0));
    s += TextArg(c, 1);
    return Text(c, s);
  });
  n.Procedure("Text", "Sub", [](NativeCall& c) {
    std::string_view t = TextArg(c, 0);
    // Negative arguments turn into very large unsigned numbers here: a negative start then lies
    // past the end and gives an empty text, and a negative length means the rest of the text.
    const auto start = static_cast<U64>(Int(c, 1)), length = static_cast<U64>(Int(c, 2));
    if (start >= t.size()) return Text(c, "");
    // The length is cut to what is left. For "hello" with start 3 and length 10 it is min(10, 5 -
    // 3) = 2, which gives "lo". The test above keeps the subtraction from wrapping.
    return Text(c, t.substr(start, static_cast<std::size_t>(std::min<U64>(length, t.size() - start))));
  });
  n.Procedure("Text", "Hash", [](NativeCall& c) { return Value::Int(HashOf(TextArg(c, 0))); });
  n.Procedure("Text", "GetChar", [](NativeCall& c) {
    std::string_view t = TextArg(c, 0);
    const std::int64_t i = Int(c, 1);
    // The sign is tested before the cast, so that the message can show the index as the program
    // gave it.
    if (i < 0 || static_cast<U64>(i) >= t.size())
      RuntimeError(c, "Text.GetChar: index " + std::to_string(i) + " out of a text of length " +
                          std::to_string(t.size()));
    return Value::Int(static_cast<unsigned char>(t[static_cast<std::size_t>(i)]));
  });
  n.Procedure("Text", "SetChars", [](NativeCall& c) {
    std::string_view t = TextArg(c, 1);
    const auto start = static_cast<U64>(Int(c, 2));
    // The array is the caller's own variable, so the elements are assigned in place. The copy
    // stops at the end of the array or of the text, whichever comes first, and later elements keep
    // their values: "hello" from start 3 sets the first two.
    Value& a = c.Arg(0);
    if (a.tag() == Value::Tag::Agg && start < t.size()) {
      auto& elems = a.AsAgg()->elements;
      for (std::size_t i = 0; i < elems.size() && start + i < t.size(); ++i)
        elems[i] = Value::Int(static_cast<unsigned char>(t[start + i]));
    }
    return Value();
  });
  n.Procedure("Text", "FromChar", [](NativeCall& c) {
    return Text(c, std::string(1, static_cast<char>(Int(c, 0))));
  });
  n.Procedure("Text", "FromChars", [](NativeCall& c) { return Text(c, CharsOf(c.Arg(0))); });
  n.Procedure("Text", "FindChar", [](NativeCall& c) {
    std::string_view t = TextArg(c, 0);
    const auto ch = static_cast<char>(Int(c, 1));
    // A negative start searches from the first character; a start at or past the end finds
    // nothing.
    const std::int64_t start = std::max<std::int64_t>(Int(c, 2), 0);
    if (static_cast<U64>(start) >= t.size()) return Value::Int(-1);
    const std::size_t at = t.find(ch, static_cast<std::size_t>(start));
    return Value::Int(at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at));
  });
  n.Procedure("Text", "FindCharR", [](NativeCall& c) {
    std::string_view t = TextArg(c, 0);
    const auto ch = static_cast<char>(Int(c, 1));
    const std::int64_t start = Int(c, 2);
    // The empty text must leave here, because size() - 1 below would wrap around.
    if (start < 0 || t.empty()) return Value::Int(-1);
    // A start past the end is pulled back to the last character, and rfind then searches from
    // there down to index 0, the start included.
    const std::size_t from = std::min<U64>(static_cast<U64>(start), t.size() - 1);
    const std::size_t at = t.rfind(ch, from);
    return Value::Int(at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at));
  });
}

void InstallWord(Natives& n) {
  auto binary = [&n](const char* name, U64 (*op)(U64, U64)) {
    // The operation runs on 64 bits and W cuts the result to the INTEGER's width, which gives
    // wrap-around arithmetic. With 32 bits, 0xFFFFFFFF plus 1 is 0x100000000 and comes back as 0.
    n.Procedure("Word", name, [op](NativeCall& c) { return W(c, op(Word(c, 0), Word(c, 1))); });
  };
  auto compare = [&n](const char* name, bool (*op)(U64, U64)) {
    // Both sides are masked words, so the order is the unsigned one: -1 has its bits all set and
    // is the greatest word.
    n.Procedure("Word", name, [op](NativeCall& c) { return Value::Bool(op(Word(c, 0), Word(c, 1))); });
  };
  binary("Plus", [](U64 x, U64 y) { return x + y; });
  binary("Times", [](U64 x, U64 y) { return x * y; });
  binary("Minus", [](U64 x, U64 y) { return x - y; });
  binary("And", [](U64 x, U64 y) { return x & y; });
  binary("Or", [](U64 x, U64 y) { return x | y; });
  binary("Xor", [](U64 x, U64 y) { return x ^ y; });
  compare("LT", [](U64 x, U64 y) { return x < y; });
  compare("LE", [](U64 x, U64 y) { return x <= y; });
  compare("GT", [](U64 x, U64 y) { return x > y; });
  compare("GE", [](U64 x, U64 y) { return x >= y; });
  for (const char* name : {"Divide", "Mod"}) {
    // Decided once at registration and captured by value, so that the two names share one body,
    // with its test for zero.
    const bool divide = std::string_view(name) == "Divide";
    n.Procedure("Word", name, [divide](NativeCall& c) {
      const U64 x = Word(c, 0), y = Word(c, 1);
      if (y == 0) RuntimeError(c, divide ? "Word.Divide by zero" : "Word.Mod by zero");
      return W(c, divide ? x / y : x % y);
    });
  }
  // The complement also sets the bits above the width, and W clears them again.
  n.Procedure("Word", "Not", [](NativeCall& c) { return W(c, ~Word(c, 0)); });
  // Shifts by the width or more give 0.
  auto shift = [](NativeCall& c, U64 x, std::int64_t k) {
    const int bits = Bits(c);
    // This must come before the shifts, since C++ leaves a shift by 64 or more undefined. After it
    // the count lies strictly between -bits and bits.
    if (k >= bits || k <= -bits) return W(c, 0);
    // A positive count shifts left and a negative one right. The word is unsigned, so a right
    // shift brings in zeros: 0xF0 with k = -4 gives 0xF.
    return W(c, k >= 0 ? x << k : x >> -k);
  };
  auto rotate = [](NativeCall& c, U64 x, std::int64_t k) {
    const int bits = Bits(c);
    // Brings the count into 0 .. bits - 1, a left rotation, also for negative counts, where C++'s
    // % gives a negative remainder. With 32 bits, k = -1 becomes (-1 + 32) % 32 = 31.
    const int r = static_cast<int>(((k % bits) + bits) % bits);
    // A rotation by 0 is kept apart because x >> bits would be undefined at 64 bits. What x << r
    // pushes above a narrower width is dropped by W.
    return W(c, r == 0 ? x : (x << r) | (x >> (bits - r)));
  };
  n.Procedure("Word", "Shift", [shift](NativeCall& c) { return shift(c, Word(c, 0), Int(c, 1)); });
  n.Procedure("Word", "LeftShift", [shift](NativeCall& c) { return shift(c, Word(c, 0), Int(c, 1)); });
  n.Procedure("Word", "RightShift", [shift](NativeCall& c) { return shift(c, Word(c, 0), -Int(c, 1)); });
  n.Procedure("Word", "Rotate", [rotate](NativeCall& c) { return rotate(c, Word(c, 0), Int(c, 1)); });
  n.Procedure("Word", "LeftRotate", [rotate](NativeCall& c) { return rotate(c, Word(c, 0), Int(c, 1)); });
  n.Procedure("Word", "RightRotate", [rotate](NativeCall& c) { return rotate(c, Word(c, 0), -Int(c, 1)); });
  // The mask of bits i .. i + k - 1; a run-time error when they leave the word.
  auto field = [](NativeCall& c, std::int64_t i, std::int64_t k, const char* name) {
    const int bits = Bits(c);
    if (i + k > bits)
      RuntimeError(c, std::string("Word.") + name + ": bits " + std::to_string(i) + " .. " +
                          std::to_string(i + k - 1) + " are outside a word");
    // With i = 8 and k = 4, (1 << 4) - 1 is 0xF, which moves up to 0xF00. A k of 64 cannot go
    // through that shift and takes the mask of all ones.
    return k >= 64 ? ~U64{0} : ((U64{1} << k) - 1) << i;
  };
  n.Procedure("Word", "Extract", [field](NativeCall& c) {
    const std::int64_t i = Int(c, 1), k = Int(c, 2);
    const U64 mask = field(c, i, k, "Extract");
    // Takes the field out and moves it down to bit 0. For the word 0x1234 with i = 4 and k = 8 the
    // mask is 0xFF0, the masked word 0x230 and the result 0x23.
    return W(c, i >= 64 ? 0 : (Word(c, 0) & mask) >> i);
  });
  n.Procedure("Word", "Insert", [field](NativeCall& c) {
    const std::int64_t i = Int(c, 2), k = Int(c, 3);
    const U64 mask = field(c, i, k, "Insert");
    if (i >= 64) return W(c, Word(c, 0));
    // Clears the field in the first word and puts the low k bits of the second there; its higher
    // bits fall outside the mask. Inserting 0x12 into 0xFFFF with i = 4 and k = 8 gives 0xF00F |
    // 0x120 = 0xF12F.
    return W(c, (Word(c, 0) & ~mask) | ((Word(c, 1) << i) & mask));
  });
}

std::string Digits(U64 v, int base) {
  // The longest result is 64 digits, in base 2. std::to_chars needs a base from 2 to 36 and writes
  // the digits above 9 in lower case.
  std::array<char, 70> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, base);
  return std::string(buf.data(), r.ptr);
}

template <class Float>
std::string Shortest(Float x) {
  std::array<char, 64> buf{};
  // Without a precision, to_chars writes the fewest digits that read back as the same value of
  // type Float, so the type chosen decides the text.
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x);
  return std::string(buf.data(), r.ptr);
}

void InstallFmt(Natives& n) {
  n.Procedure("Fmt", "Bool", [](NativeCall& c) { return Text(c, c.Arg(0).AsBool() ? "TRUE" : "FALSE"); });
  n.Procedure("Fmt", "Char", [](NativeCall& c) {
    return Text(c, std::string(1, static_cast<char>(Int(c, 0))));
  });
  n.Procedure("Fmt", "Int", [](NativeCall& c) {
    const std::int64_t v = Int(c, 0);
    // Negated as an unsigned number, because the least 64-bit integer has no positive counterpart:
    // its magnitude 2^63 fits in U64. The base applies to the magnitude, so -255 in base 16 is
    // "-ff".
    const U64 magnitude = v < 0 ? U64{0} - static_cast<U64>(v) : static_cast<U64>(v);
    return Text(c, (v < 0 ? "-" : "") + Digits(magnitude, static_cast<int>(Int(c, 1))));
  });
  n.Procedure("Fmt", "Unsigned", [](NativeCall& c) {
    return Text(c, Digits(Word(c, 0), static_cast<int>(Int(c, 1))));  // the bits of the INTEGER's width
  });
  n.Procedure("Fmt", "Real", [](NativeCall& c) {
    // The cast to float comes first so that 0.1 prints as 0.1; as a double the nearest float would
    // need many more digits.
    return Text(c, Shortest(static_cast<float>(c.Arg(0).AsReal())));
  });
  n.Procedure("Fmt", "LongReal", [](NativeCall& c) { return Text(c, Shortest(c.Arg(0).AsReal())); });
  n.Procedure("Fmt", "Pad", [](NativeCall& c) {
    std::string t(TextArg(c, 0));
    const auto length = static_cast<U64>(Int(c, 1));
    // A text that is long enough already is returned unchanged and is not cut.
    if (t.size() >= length) return c.Arg(0);
    const std::string pad(static_cast<std::size_t>(length - t.size()), static_cast<char>(Int(c, 2)));
    return Text(c, c.Arg(3).AsBool() ? t + pad : pad + t);
  });
  n.Procedure("Fmt", "F", [](NativeCall& c) {
    std::string_view f = TextArg(c, 0);
    std::string out;
    // Argument 0 is the format, so the texts are arguments 1 to 5.
    std::size_t next = 1;
    for (std::size_t i = 0; i < f.size(); ++i) {
      // A % at the end or before another character than s is copied like any other character.
      if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
        // The count is tested first, so that no argument after the fifth is looked at. Texts left
        // over when the format ends are ignored.
        if (next > 5 || c.Arg(next).IsNil())
          RuntimeError(c, "Fmt.F: the format has more %s than texts are given");
        out += c.Arg(next++).AsText();
        ++i;
      } else {
        out += f[i];
      }
    }
    return Text(c, out);
  });
}

// A run's atoms: one REF cell of a type of its own per text, so that equal
// atoms are the same reference.
struct AtomTable : NativeState {
  // The address of this type is the mark of an atom, see IsAtom, so the table has to stay where it
  // is for the whole run.
  RType type;
  // From an atom's text to its REF value. The transparent comparison lets AtomOf search with a
  // string_view without building a string.
  std::map<std::string, Value, std::less<>> atoms;
};

// The table is made at its first use and kept in the program's "Atom" slot, so each program has
// its own atoms. The static_cast relies on nothing else being put in that slot.
AtomTable& Atoms(Program& p) {
  std::unique_ptr<NativeState>& slot = p.NativeData("Atom");
  if (slot == nullptr) {
    auto t = std::make_unique<AtomTable>();
    t->type.kind = TypeKind::Ref;
    t->type.name = "Atom.T";
    t->type.branded = true;
    t->type.brand = "Atom.T";
    // The pickle writer refuses REF cells with a negative typecode, so it has to recognise an atom
    // before that test; it then writes the atom by its text.
    t->type.typecode = -1;
    t->type.element = p.TypeOf(Scope::Standard(Predef::Text));
    slot = std::move(t);
  }
  return static_cast<AtomTable&>(*slot);
}

// Checks that argument i is an atom and gives its text. Some callers want just the check and drop
// the result.
std::string_view AtomText(NativeCall& c, std::size_t i) {
  const Value& v = c.Arg(i);
  if (!IsAtom(c.program, v)) RuntimeError(c, v.IsNil() ? "NIL atom" : "not an atom");
  return v.AsRef()->referent.AsText();
}

// AtomList.T is REF RECORD head: Atom.T; tail: T END.
Value Cons(Program& p, const Value& head, const Value& tail) {
  const RType* t = p.FindType("AtomList", "T");
  // The type comes from the run's AtomList interface. The code below counts on its record having
  // the head first and the tail second.
  if (t == nullptr || t->kind != TypeKind::Ref) Internal::Fail("AtomList.T is not a REF type");
  Value cell = p.New(t);
  auto& fields = cell.AsRef()->referent.AsAgg()->elements;
  fields[0] = head;
  fields[1] = tail;
  return cell;
}
Value Cons(NativeCall& c, const Value& head, const Value& tail) { return Cons(c.program, head, tail); }
// Head and Tail need a list that is not NIL and return references into its first cell; the loops
// below test for NIL before they call them.
const Value& Head(const Value& l) { return l.AsRef()->referent.AsAgg()->elements[0]; }
const Value& Tail(const Value& l) { return l.AsRef()->referent.AsAgg()->elements[1]; }

void InstallAtoms(Natives& n) {
  n.Procedure("Atom", "FromText", [](NativeCall& c) { return AtomOf(c.program, TextArg(c, 0)); });
  n.Procedure("Atom", "ToText", [](NativeCall& c) {
    // Called for its check alone; the text is then returned as the value the atom already holds.
    AtomText(c, 0);
    return c.Arg(0).AsRef()->referent;
  });
  n.Procedure("Atom", "Equal", [](NativeCall& c) {
    AtomText(c, 0);
    AtomText(c, 1);
    // Comparing the cells is enough, because AtomOf makes one cell per text.
    return Value::Bool(c.Arg(0).AsRef() == c.Arg(1).AsRef());
  });
  n.Procedure("Atom", "Hash", [](NativeCall& c) { return Value::Int(HashOf(AtomText(c, 0))); });
  // The order is that of the texts, not of the cells' addresses, so it is the same from run to
  // run.
  n.Procedure("Atom", "Compare", [](NativeCall& c) { return Value::Int(Compare(AtomText(c, 0), AtomText(c, 1))); });

  n.Procedure("AtomList", "Cons", [](NativeCall& c) { return Cons(c, c.Arg(0), c.Arg(1)); });
  n.Procedure("AtomList", "List1", [](NativeCall& c) { return Cons(c, c.Arg(0), Value::Nil()); });
  n.Procedure("AtomList", "List2", [](NativeCall& c) {
    return Cons(c, c.Arg(0), Cons(c, c.Arg(1), Value::Nil()));
  });
  n.Procedure("AtomList", "Length", [](NativeCall& c) {
    std::int64_t k = 0;
    // The walk ends at NIL, so the list must not be circular. NIL itself has length 0.
    for (Value l = c.Arg(0); !l.IsNil(); l = Tail(l)) ++k;
    return Value::Int(k);
  });
  n.Procedure("AtomList", "Nth", [](NativeCall& c) {
    Value l = c.Arg(0);
    // Index 0 takes no step and gives the first head. For a list of two cells, index 2 steps to
    // NIL and the error says the list is shorter than 3.
    for (std::int64_t k = Int(c, 1); k > 0 && !l.IsNil(); --k) l = Tail(l);
    if (l.IsNil()) RuntimeError(c, "AtomList.Nth: the list is shorter than " + std::to_string(Int(c, 1) + 1));
    return Head(l);
  });
  // Append copies l1's cells and shares l2, Reverse copies: the arguments are left as they were.
  n.Procedure("AtomList", "Append", [](NativeCall& c) {
    // The cells can be reached just from front to back, but the new ones must be built from the
    // back, so the heads are gathered first. Appending (c) to (a b) makes b's cell in front of c
    // and then a's cell in front of that.
    std::vector<Value> heads;
    for (Value l = c.Arg(0); !l.IsNil(); l = Tail(l)) heads.push_back(Head(l));
    Value r = c.Arg(1);
    for (auto it = heads.rbegin(); it != heads.rend(); ++it) r = Cons(c, *it, r);
    return r;
  });
  n.Procedure("AtomList", "Reverse", [](NativeCall& c) {
    Value r = Value::Nil();
    // Each new cell goes in front of the result so far, which turns the order round in a single
    // pass.
    for (Value l = c.Arg(0); !l.IsNil(); l = Tail(l)) r = Cons(c, Head(l), r);
    return r;
  });
  n.Procedure("AtomList", "Member", [](NativeCall& c) {
    // Identity suffices for atoms, as equal texts share one cell. The search stops at the first
    // match.
    for (Value l = c.Arg(0); !l.IsNil(); l = Tail(l))
      if (Head(l).Identity() == c.Arg(1).Identity()) return Value::Bool(true);
    return Value::Bool(false);
  });
}

}  // namespace

// Gives the one atom of the program with this text, making it at the first request. Atom.Equal and
// AtomList.Member compare cells and depend on atoms being made here.
Value AtomOf(Program& program, std::string_view text) {
  AtomTable& t = Atoms(program);
  auto it = t.atoms.find(text);
  if (it != t.atoms.end()) return it->second;
  RefCell* cell = program.heap().NewRef(&t.type);
  cell->referent = Value::Text(program.heap(), text);
  // The map owns a copy of the characters as its key, so the caller's view need not outlive the
  // call.
  return t.atoms.emplace(std::string(text), Value::Ref(cell)).first->second;
}

// Tells an atom by the address of its type, not by the type's name or structure. The null test
// comes first, as the cell is read for its type; asking may create the atom table.
bool IsAtom(Program& program, const Value& v) {
  return v.AsRef() != nullptr && v.AsRef()->type == &Atoms(program).type;
}

// Needs AtomList.T in the run, since Cons fails without it.
Value OneAtomList(Program& program, std::string_view text) {
  return Cons(program, AtomOf(program, text), Value::Nil());
}

void InstallText(Natives& natives) {
  InstallTextProcs(natives);
  InstallWord(natives);
  InstallFmt(natives);
  InstallAtoms(natives);
}

// Registration replaces an entry of the same name, so a caller that wants its own version of a
// library procedure must register it after this call.
void Install(Natives& natives) {
  InstallText(natives);
  InstallIO(natives);
  InstallPickle(natives);
}

}  // namespace M3::Interp::Library
