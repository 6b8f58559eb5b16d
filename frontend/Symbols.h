// Interned identifier texts; two symbols are equal exactly when they are the
// same object. A compile's table belongs to its context.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Atom.h"
#include "frontend/Token.h"

namespace M3 {

struct Symbol {
  // The first sixteen bytes of text, the rest zero: texts of up to sixteen
  // bytes compare by these words and the length alone.
  std::uint64_t head[2] = {};
  // The keyword the text spells, Ident for any other text: the lexer finds
  // a word's keyword and its symbol in one look-up.
  Tok token = Tok::Ident;
  // 1 + the position of the text among the table's reserved texts; 0 for
  // any other text.
  std::uint16_t reserved = 0;
  std::string text;
  // The text's atom in the context's table, made the first time the type
  // model asks for it.
  mutable Atom::T atom = nullptr;
};

namespace SymbolWords {

// The first n bytes of w; the rest zero.
constexpr std::uint64_t Masked(std::uint64_t w, std::size_t n) {
  if (n >= 8) return w;
  if constexpr (std::endian::native == std::endian::little)
    return w & ((std::uint64_t{1} << (8 * n)) - 1);
  else
    return w & ~(~std::uint64_t{0} >> (8 * n));
}

// Per length up to a symbol's head, the masks that keep a text's bytes in
// the two head words.
constexpr std::size_t kHead = sizeof(Symbol::head);
constexpr std::array<std::array<std::uint64_t, 2>, kHead + 1> MakeHeadMasks() {
  std::array<std::array<std::uint64_t, 2>, kHead + 1> masks{};
  for (std::size_t n = 0; n <= kHead; ++n)
    masks[n] = {Masked(~std::uint64_t{0}, n), Masked(~std::uint64_t{0}, n > 8 ? n - 8 : 0)};
  return masks;
}
inline constexpr std::array<std::array<std::uint64_t, 2>, kHead + 1> kHeadMasks = MakeHeadMasks();

}  // namespace SymbolWords

// The interning table: open addressing over eight-byte slots that hold the
// high half of the text's hash and the symbol's number. The table is the
// one random access of lexing, so it is kept small: half a slot is empty
// at most, and a look-up reads the symbol itself only when the hashes
// agree; the symbol's head then settles most texts without a memcmp. The slot's position is taken from the same bits, so the table
// grows without hashing any text again. Symbols live in chunks that never
// move: the pointers handed out stay valid for the whole run.
class SymbolTable {
 public:
  // The keywords are interned first, with their token kinds; then the
  // reserved texts, in order (see Symbol::reserved).
  explicit SymbolTable(std::span<const std::string_view> reserved = {}) {
    for (int k = static_cast<int>(Tok::FirstKeyword); k <= static_cast<int>(Tok::LastKeyword); ++k)
      Mutable(Spelling(static_cast<Tok>(k))).token = static_cast<Tok>(k);
    for (std::size_t i = 0; i < reserved.size(); ++i)
      Mutable(reserved[i]).reserved = static_cast<std::uint16_t>(i + 1);
  }
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  const Symbol* Intern(std::string_view text) { return Intern(text, text.data() + text.size()); }

  // The same, where the text's bytes may be read in whole words up to
  // readable (see Find). Out of line: the lexer finds nearly every word
  // with Find, and comes here for a new one.
  [[gnu::noinline]] const Symbol* Intern(std::string_view text, const char* readable) {
    Key key = Short(text, readable) ? ShortKey(text) : KeyOf(text);
    Slot& slot = slots_[Probe(key, text)];
    return slot.tag != 0 ? &At(slot.number) : &Insert(slot, key, text);
  }

  // The symbol of a text interned already, or NIL, for the lexer's look-up
  // of a word: inline and without a call. readable is where the bytes that
  // may be read end; the text's are read in whole words, on past its end.
  // NIL also for a text longer than the head or too near readable.
  const Symbol* Find(std::string_view text, const char* readable) const {
    if (!Short(text, readable)) return nullptr;
    const Slot& slot = slots_[Probe(ShortKey(text), text)];
    return slot.tag != 0 ? &At(slot.number) : nullptr;
  }

 private:
  // What a look-up compares first: the tag (hash bits, never 0) and the
  // text's first two words.
  struct Key {
    std::uint32_t tag;
    std::uint64_t head[2];
  };
  struct Slot {
    std::uint32_t tag = 0;  // 0: empty
    std::uint32_t number = 0;
  };
  static constexpr std::size_t kChunkBits = 10;
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;
  static constexpr std::size_t kHead = SymbolWords::kHead;
  static constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  static constexpr std::uint64_t kMul2 = 0xC2B2AE3D27D4EB4Full;

  std::size_t Mask() const { return slots_.size() - 1; }
  // The slot where a look-up of tag starts: its top bits, as many as the
  // table needs.
  std::size_t Home(std::uint32_t tag) const { return tag >> shift_; }
  Symbol& At(std::uint32_t number) const { return chunks_[number >> kChunkBits][number & (kChunk - 1)]; }

  // Words mixed in by a rotate and multiply; the head's two by multiplies
  // that do not wait on each other, as a short text's look-up waits on
  // them. The tag is the high half, which the multiplies mix best, never 0
  // (an empty slot).
  static std::uint64_t Mix(std::uint64_t h, std::uint64_t w) { return (std::rotl(h, 23) ^ w) * kMul; }
  static std::uint32_t Tag(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32) | 1; }
  static Key Finish(std::size_t n, std::uint64_t w0, std::uint64_t w1) {
    return {Tag(Mix(n, w0) + w1 * kMul2), {w0, w1}};
  }

  // A text of at most the head's bytes, which can be read as two words.
  static bool Short(std::string_view text, const char* readable) {
    return text.size() <= kHead && readable - text.data() >= static_cast<std::ptrdiff_t>(kHead);
  }
  // The key of a short text from its two words, masked to its length.
  static Key ShortKey(std::string_view text) {
    std::uint64_t w0;
    std::uint64_t w1;
    std::memcpy(&w0, text.data(), 8);
    std::memcpy(&w1, text.data() + 8, 8);
    std::size_t n = text.size();
    return Finish(n, w0 & SymbolWords::kHeadMasks[n][0], w1 & SymbolWords::kHeadMasks[n][1]);
  }
  // The same key from the text's bytes alone, for any text.
  static Key KeyOf(std::string_view text) {
    const char* s = text.data();
    std::size_t n = text.size();
    // The head byte by byte: a memcpy of variable length is a call.
    unsigned char bytes[kHead] = {};
    for (std::size_t k = 0; k < n && k < kHead; ++k) bytes[k] = static_cast<unsigned char>(s[k]);
    std::uint64_t w[2];
    std::memcpy(w, bytes, kHead);
    Key key = Finish(n, w[0], w[1]);
    if (n <= kHead) return key;
    std::uint64_t h = key.tag;
    std::size_t i = kHead;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t x;
      std::memcpy(&x, s + i, 8);
      h = Mix(h, x);
    }
    std::uint64_t tail = 0;
    for (std::size_t k = n; k > i; --k) tail = tail << 8 | static_cast<unsigned char>(s[k - 1]);
    key.tag = Tag(Mix(h, tail));
    return key;
  }

  // The position of the slot of the symbol whose text is text, or of the
  // empty slot where it would go. Texts agree when their heads and lengths
  // do, and, past the head, their tails.
  std::size_t Probe(const Key& key, std::string_view text) const {
    for (std::size_t i = Home(key.tag);; i = (i + 1) & Mask()) {
      const Slot& s = slots_[i];
      if (s.tag == 0) return i;
      if (s.tag != key.tag) continue;
      const Symbol& sym = At(s.number);
      if (sym.head[0] == key.head[0] && sym.head[1] == key.head[1] &&
          sym.text.size() == text.size() && (text.size() <= kHead || SameTail(sym.text, text)))
        return i;
    }
  }

  // The constructor's access to a symbol it sets up; symbols are const only
  // to the table's users.
  Symbol& Mutable(std::string_view text) { return const_cast<Symbol&>(*Intern(text)); }

  // The texts agree in their heads and lengths; the rest is compared here.
  static bool SameTail(const std::string& interned, std::string_view text) {
    return std::memcmp(interned.data() + kHead, text.data() + kHead, text.size() - kHead) == 0;
  }

  Symbol& Insert(Slot& slot, const Key& key, std::string_view text) {
    if (count_ % kChunk == 0) chunks_.push_back(std::make_unique<Symbol[]>(kChunk));
    Symbol& sym = chunks_.back()[count_ % kChunk];
    sym.text = text;
    sym.head[0] = key.head[0];
    sym.head[1] = key.head[1];
    slot = {key.tag, static_cast<std::uint32_t>(count_)};
    if (++count_ * 2 > slots_.size()) Grow();
    return sym;
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    --shift_;
    for (const Slot& s : old) {
      if (s.tag == 0) continue;
      std::size_t i = Home(s.tag);
      while (slots_[i].tag != 0) i = (i + 1) & Mask();
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  int shift_ = 32 - 10;  // 32 less the bits of a slot number
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<Symbol[]>> chunks_;
};

}  // namespace M3
