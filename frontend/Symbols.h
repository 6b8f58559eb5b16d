// Interned identifier texts; two symbols are equal exactly when they are the
// same object. A compile's table belongs to its context.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/Pages.h"
#include "frontend/Token.h"

namespace M3 {

// Made by the table alone, where it stays: its text may be a view of its
// own head. A cache line each: symbols 64 bytes apart are found by a shift,
// and the tables keyed by their addresses probe less than at 56 (measured).
struct alignas(64) Symbol {
  Symbol() = default;
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  // The first sixteen bytes of text, the rest zero: texts of up to sixteen
  // bytes compare by these words and the length alone.
  std::uint64_t head[2] = {};
  // The high half of the text's hash: the table grows without hashing the
  // texts again.
  std::uint32_t tag = 0;
  // The keyword the text spells, Ident for any other text: the lexer finds
  // a word's keyword and its symbol in one look-up.
  Tok token = Tok::Ident;
  // 1 + the position of the text among the table's reserved texts; 0 for
  // any other text.
  std::uint16_t reserved = 0;
  // In the table's storage: the head itself for a text of up to sixteen
  // bytes, so that a new word is not copied again.
  std::string_view text;
  // The name's entry in the name table that claimed it (see NameTable): the
  // table and its node, NIL when no live table claims it. A look-up there
  // touches the symbol, which follows the source, instead of a hashed slot.
  mutable const void* boundIn = nullptr;
  mutable void* boundTo = nullptr;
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

// The interning table: open addressing, kept at most half full, over two
// arrays: a byte per slot that is 0 where the slot is empty and holds seven
// bits of the text's hash where not, and beside it the slot's symbol
// number. A look-up walks the bytes, a quarter of the slots' size: a new
// word is found missing there alone, and a slot of another text is passed
// without reading its number or its symbol. Where the byte matches, a
// short text compares the symbol's head and length; a longer one also its
// tail. Symbols lie in first-occurrence order in chunks that never move:
// the pointers handed out stay valid for the whole run, and the table
// grows by walking them in order.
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
  // readable (see Short).
  const Symbol* Intern(std::string_view text, const char* readable) {
    Key key = Short(text, readable) ? ShortKey(text) : KeyOf(text);
    std::size_t i = Probe(key, text);
    return marks_[i] != 0 ? At(numbers_[i]) : &Insert(i, key, text);
  }

  static constexpr std::size_t kHead = SymbolWords::kHead;

  // A text of at most the head's bytes, which can be read as two whole
  // words: its bytes end at or before readable, the words' may go past them.
  static bool Short(std::string_view text, const char* readable) {
    return text.size() <= kHead && readable - text.data() >= static_cast<std::ptrdiff_t>(kHead);
  }

  // Where a look-up of a short text ended: its symbol, or NIL and the empty
  // slot where the text goes.
  struct Found {
    const Symbol* sym;
    std::size_t slot;
  };
  // The look-up of a Short text, for the lexer's words.
  Found FindShort(std::string_view text) const {
    Key key = ShortKey(text);
    std::uint8_t mark = Mark(key.Tag());
    for (std::size_t i = Home(key.hash);; i = (i + 1) & mask_) {
      std::uint8_t m = marks_[i];
      if (m == 0) return {nullptr, i};
      if (m != mark) continue;
      const Symbol* s = At(numbers_[i]);
      if (s->head[0] == key.head[0] && s->head[1] == key.head[1] && s->text.size() == text.size())
        return {s, i};
    }
  }
  // Interns the text that FindShort did not find, with no other change to
  // the table between.
  const Symbol* InsertMissed(Found miss, std::string_view text) {
    return &Insert(miss.slot, ShortKey(text), text);
  }

 private:
  // What a look-up compares: the hash's high half (Symbol::tag) and the
  // text's first two words.
  struct Key {
    std::uint64_t hash;
    std::uint64_t head[2];
    std::uint32_t Tag() const { return static_cast<std::uint32_t>(hash >> 32); }
  };
  static constexpr std::size_t kChunkBits = 10;
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;
  // A chunk's storage is never smaller than the arena's first chunks: the C
  // library then serves both from the same free blocks, and a compile after
  // another faults in fewer pages again.
  static constexpr std::size_t kChunkRoom = std::max(kChunk, (std::size_t{64} << 10) / sizeof(Symbol));
  static constexpr std::size_t kFirstSlots = 1024;
  static constexpr std::size_t kFaultStep = 256;
  static_assert(kChunk % kFaultStep == 0);
  static constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  static constexpr std::uint64_t kMul2 = 0xC2B2AE3D27D4EB4Full;

  // The slot where a look-up of a hash starts: its top bits, as many as the
  // table needs, which lie in its high half.
  std::size_t Home(std::uint64_t hash) const { return hash >> shift_; }
  // A full slot's byte: the tag's low seven bits, which the slot's position
  // does not already tell (below 2^25 slots), and the top bit.
  static std::uint8_t Mark(std::uint32_t tag) { return static_cast<std::uint8_t>(0x80 | (tag & 0x7f)); }

  const Symbol* At(std::uint32_t number) const { return &chunks_[number >> kChunkBits][number & (kChunk - 1)]; }

  // Words past the head are mixed in by a rotate and multiply; the head's
  // two by multiplies that do not wait on each other, as a short text's
  // look-up waits on them. Its length needs no mixing in: the head is zero
  // past it. The look-up uses the high half, which the multiplies mix best.
  static std::uint64_t Mix(std::uint64_t h, std::uint64_t w) { return (std::rotl(h, 23) ^ w) * kMul; }
  static Key Finish(std::uint64_t w0, std::uint64_t w1) { return {w0 * kMul + w1 * kMul2, {w0, w1}}; }

  // The key of a short text from its two words, masked to its length.
  static Key ShortKey(std::string_view text) {
    std::uint64_t w0;
    std::uint64_t w1;
    std::memcpy(&w0, text.data(), 8);
    std::memcpy(&w1, text.data() + 8, 8);
    std::size_t n = text.size();
    return Finish(w0 & SymbolWords::kHeadMasks[n][0], w1 & SymbolWords::kHeadMasks[n][1]);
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
    Key key = Finish(w[0], w[1]);
    if (n <= kHead) return key;
    std::uint64_t h = Mix(key.hash, n);
    std::size_t i = kHead;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t x;
      std::memcpy(&x, s + i, 8);
      h = Mix(h, x);
    }
    std::uint64_t tail = 0;
    for (std::size_t k = n; k > i; --k) tail = tail << 8 | static_cast<unsigned char>(s[k - 1]);
    key.hash = Mix(h, tail);
    return key;
  }

  // The position of the slot of the symbol whose text is text, or of the
  // empty slot where it would go. Texts agree when their tags, heads and
  // lengths do, and, past the head, their tails.
  std::size_t Probe(const Key& key, std::string_view text) const {
    std::uint8_t mark = Mark(key.Tag());
    for (std::size_t i = Home(key.hash);; i = (i + 1) & mask_) {
      std::uint8_t m = marks_[i];
      if (m == 0) return i;
      if (m != mark) continue;
      const Symbol* s = At(numbers_[i]);
      if (s->tag == key.Tag() && s->head[0] == key.head[0] && s->head[1] == key.head[1] &&
          s->text.size() == text.size() && (text.size() <= kHead || SameTail(s->text, text)))
        return i;
    }
  }

  // The constructor's access to a symbol it sets up; symbols are const only
  // to the table's users.
  Symbol& Mutable(std::string_view text) { return const_cast<Symbol&>(*Intern(text)); }

  // The texts agree in their heads and lengths; the rest is compared here.
  static bool SameTail(std::string_view interned, std::string_view text) {
    return std::memcmp(interned.data() + kHead, text.data() + kHead, text.size() - kHead) == 0;
  }

  Symbol& Insert(std::size_t slot, const Key& key, std::string_view text) {
    std::uint32_t number = static_cast<std::uint32_t>(count_);
    if (number % kChunk == 0) {
      // Owned before the vector grows, which may throw.
      std::unique_ptr<Symbol[], FreeChunk> chunk(std::allocator<Symbol>().allocate(kChunkRoom));
      chunks_.push_back(std::move(chunk));
    }
    // Faulted in a step at a time: a small compile makes a few hundred.
    if (number % kFaultStep == 0) Pages::Populate(&chunks_.back()[number % kChunk], kFaultStep * sizeof(Symbol));
    Symbol& sym = *std::construct_at(&chunks_.back()[number % kChunk]);
    sym.head[0] = key.head[0];
    sym.head[1] = key.head[1];
    sym.tag = key.Tag();
    // The head holds a short text's bytes in order, whatever the byte order.
    sym.text = text.size() <= kHead ? std::string_view(reinterpret_cast<const char*>(sym.head), text.size())
                                    : Keep(text);
    marks_[slot] = Mark(sym.tag);
    numbers_[slot] = number;
    if (++count_ * 2 > marks_.size()) Grow();
    return sym;
  }

  // Walks the symbols in order, which lie side by side, rather than the
  // slots, which would reach them in hash order.
  void Grow() {
    std::size_t size = marks_.size() * 2;
    marks_.assign(size, 0);
    // Read only where a mark is set: not cleared first.
    numbers_ = std::make_unique_for_overwrite<std::uint32_t[]>(size);
    Pages::Populate(numbers_.get(), size * sizeof(std::uint32_t));
    --shift_;
    mask_ = size - 1;
    for (std::uint32_t number = 0; number < count_; ++number) {
      std::uint32_t tag = At(number)->tag;
      std::size_t i = Home(std::uint64_t{tag} << 32);
      while (marks_[i] != 0) i = (i + 1) & mask_;
      marks_[i] = Mark(tag);
      numbers_[i] = number;
    }
  }

  // A copy of a long text in the table's storage: in blocks, each new one
  // where the last has no room; a text longer than a block has its own.
  std::string_view Keep(std::string_view text) {
    if (text.size() > kept_.size()) {
      std::size_t size = std::max(text.size(), kTextBlock);
      texts_.push_back(std::make_unique_for_overwrite<char[]>(size));
      kept_ = {texts_.back().get(), size};
    }
    std::copy(text.begin(), text.end(), kept_.data());
    std::string_view copy(kept_.data(), text.size());
    kept_ = kept_.subspan(text.size());
    return copy;
  }

  // Symbols hold no resources: a chunk's storage is freed without
  // destroying them one by one.
  static_assert(std::is_trivially_destructible_v<Symbol>);
  struct FreeChunk {
    void operator()(Symbol* chunk) const { std::allocator<Symbol>().deallocate(chunk, kChunkRoom); }
  };
  static constexpr std::size_t kTextBlock = std::size_t{16} << 10;

  std::vector<std::uint8_t> marks_ = std::vector<std::uint8_t>(kFirstSlots);
  std::unique_ptr<std::uint32_t[]> numbers_ = std::make_unique_for_overwrite<std::uint32_t[]>(kFirstSlots);
  std::size_t mask_ = kFirstSlots - 1;
  int shift_ = 64 - 10;  // 64 less the bits of a slot number
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<Symbol[], FreeChunk>> chunks_;
  std::vector<std::unique_ptr<char[]>> texts_;
  std::span<char> kept_;  // the room left in the last block of texts_
};

}  // namespace M3
