// Interned identifier texts; two symbols are equal exactly when they are the
// same object. A compile's table belongs to its context.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Atom.h"

namespace M3 {

struct Symbol {
  std::string text;
  // 1 + the position of the text among the table's reserved texts; 0 for
  // any other text.
  std::uint16_t reserved = 0;
  // The text's atom in the context's table, made the first time the type
  // model asks for it.
  mutable Atom::T atom = nullptr;
};

// The interning table: open addressing over eight-byte slots that hold the
// high half of the text's hash and the symbol's number. The table is the
// one random access of lexing, so it is kept small: half a slot is empty
// at most, and a look-up reads the symbol itself only when the hashes
// agree. The slot's position is taken from the same bits, so the table
// grows without hashing any text again. Symbols live in chunks that never
// move: the pointers handed out stay valid for the whole run.
class SymbolTable {
 public:
  // The reserved texts are interned first, in order (see Symbol::reserved).
  explicit SymbolTable(std::span<const std::string_view> reserved = {}) {
    for (std::size_t i = 0; i < reserved.size(); ++i) {
      Intern(reserved[i]);
      chunks_[i >> kChunkBits][i & (kChunk - 1)].reserved = static_cast<std::uint16_t>(i + 1);
    }
  }
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  const Symbol* Intern(std::string_view text) {
    std::uint32_t tag = Tag(text);
    for (std::size_t i = Home(tag);; i = (i + 1) & Mask()) {
      Slot s = slots_[i];
      if (s.tag == 0) return Insert(slots_[i], tag, text);
      if (s.tag == tag && At(s.number).text == text) return &At(s.number);
    }
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;  // 0: empty
    std::uint32_t number = 0;
  };
  static constexpr std::size_t kChunkBits = 10;
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;

  std::size_t Mask() const { return slots_.size() - 1; }
  // The slot where a look-up of tag starts: its top bits, as many as the
  // table needs.
  std::size_t Home(std::uint32_t tag) const { return tag >> shift_; }
  const Symbol& At(std::uint32_t number) const { return chunks_[number >> kChunkBits][number & (kChunk - 1)]; }

  // Eight bytes at a time, each word mixed in by a multiply and rotate;
  // never 0, which marks an empty slot.
  static std::uint32_t Tag(std::string_view text) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = text.size() * kMul;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text.data() + i, 8);
      h = (std::rotl(h, 23) ^ w) * kMul;
    }
    // The last bytes one by one: a memcpy of variable length is a call.
    std::uint64_t tail = 0;
    for (std::size_t k = text.size(); k > i; --k)
      tail = tail << 8 | static_cast<unsigned char>(text[k - 1]);
    h = (std::rotl(h, 23) ^ tail) * kMul;
    return static_cast<std::uint32_t>((h ^ (h >> 29)) >> 32) | 1;
  }

  // Out of line: a look-up, inlined into the lexer, mostly finds the text.
  [[gnu::noinline]] const Symbol* Insert(Slot& slot, std::uint32_t tag, std::string_view text) {
    if (count_ % kChunk == 0) chunks_.push_back(std::make_unique<Symbol[]>(kChunk));
    Symbol& sym = chunks_.back()[count_ % kChunk];
    sym.text = text;
    slot = {tag, static_cast<std::uint32_t>(count_)};
    if (++count_ * 2 > slots_.size()) Grow();
    return &sym;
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
