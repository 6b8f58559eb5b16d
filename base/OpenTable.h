// Open addressing with linear probing over one array, a power of two in
// size and at most half full: a look-up reads one slot in most cases, and
// entering allocates only when the table doubles.
//
// A Slot is a small value whose default is the empty slot; it tells
// whether it is empty (Empty()) and gives the hash of what it holds (Hash()),
// which should spread over the low bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A hash of an object's address for the low bits a table uses: objects a
// few words apart would otherwise crowd into neighbouring slots.
inline std::size_t SpreadAddress(const void* p) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >> 32);
}

template <class Slot>
class OpenTable {
 public:
  explicit OpenTable(std::size_t size = 16) : slots_(size) {}

  // The slot that `match` accepts, probing from `hash`, or the empty slot
  // where such a one would go; fill that one through Enter.
  template <class Match>
  Slot& Probe(std::size_t hash, Match match) {
    return slots_[Index(hash, match)];
  }
  template <class Match>
  const Slot& Probe(std::size_t hash, Match match) const {
    return slots_[Index(hash, match)];
  }

  // Fills the empty slot that Probe returned.
  void Enter(Slot& empty, const Slot& value) {
    empty = value;
    if (++count_ * 2 > slots_.size()) Grow();
  }

 private:
  template <class Match>
  std::size_t Index(std::size_t hash, Match match) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask)
      if (slots_[i].Empty() || match(slots_[i])) return i;
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.Empty()) continue;
      std::size_t i = s.Hash() & mask;
      while (!slots_[i].Empty()) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// Objects, by their addresses, to small values.
template <class K, class V>
class AddressMap {
 public:
  // The value entered for key, or NIL.
  const V* Find(const K* key) const {
    const Slot& s = slots_.Probe(SpreadAddress(key), Match(key));
    return s.Empty() ? nullptr : &s.value;
  }
  // Enters key with value unless key is entered already: NIL when entered
  // now, else the value entered before, which stays. key is not NIL.
  const V* Enter(const K* key, V value) {
    Slot& s = slots_.Probe(SpreadAddress(key), Match(key));
    if (!s.Empty()) return &s.value;
    slots_.Enter(s, {key, value});
    return nullptr;
  }

 private:
  struct Slot {
    const K* key = nullptr;  // NIL: empty
    V value{};
    bool Empty() const { return key == nullptr; }
    std::size_t Hash() const { return SpreadAddress(key); }
  };
  static auto Match(const K* key) {
    return [key](const Slot& s) { return s.key == key; };
  }
  OpenTable<Slot> slots_{64};
};
