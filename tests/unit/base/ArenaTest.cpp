// The arena hands out disjoint, aligned memory whatever the mix of sizes:
// small objects, and arrays larger than a chunk between them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Arena.h"
#include "base/Sanitizer.h"

namespace {

// size is the number of bytes filled, before rounding up to whole 64-bit words.
struct Piece {
  unsigned char* bytes;
  std::size_t size;
};

TEST(Arena, PiecesOfEverySizeAreDisjointAndAligned) {
  Arena arena;
  std::vector<Piece> pieces;
  // A fixed seed gives the same sizes on every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  // About 40 MB, some of it in arrays larger than a chunk.
  for (int i = 0; i < 100000; ++i) {
    // The low bits of such a generator repeat after short periods, so they are dropped.
    std::uint32_t r = next() >> 8;
    // One value in 256 gives up to 98304 bytes, the others 1 to 200. Multiples of 16384 are then
    // replaced by 1, 2 or 3 MB.
    std::size_t size = r % 256 == 0 ? 1 + r % (3u << 20) / 32 : 1 + r % 200;
    if (r % 16384 == 0) size = (r % 3 + 1) << 20;
    // Rounds up to whole words: 9 bytes take two elements.
    auto* bytes = reinterpret_cast<unsigned char*>(arena.NewArray<std::uint64_t>((size + 7) / 8));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::uint64_t), 0u);
    // The fill value follows the piece's number, so neighbouring pieces differ.
    std::memset(bytes, static_cast<int>(pieces.size() % 251), size);
    pieces.push_back({bytes, size});
  }
  // Checked only after the last allocation, so that damage done by any later piece is seen.
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const Piece& p = pieces[k];
    const auto want = static_cast<unsigned char>(k % 251);
    ASSERT_TRUE(std::all_of(p.bytes, p.bytes + p.size, [&](unsigned char b) { return b == want; }))
        << "piece " << k << " of " << p.size << " bytes was overwritten";
  }
}

TEST(Arena, ArraysOfNoElementsAreNilAndObjectsAreDestroyedLastFirst) {
  std::vector<std::string> order;
  // Holds a reference to order, which must therefore outlive the arena.
  struct Noted {
    Noted(std::vector<std::string>& o, std::string n) : order(o), name(std::move(n)) {}
    ~Noted() { order.push_back(name); }
    std::vector<std::string>& order;
    std::string name;
  };
  {
    Arena arena;
    EXPECT_EQ(arena.NewArray<int>(0), nullptr);
    EXPECT_EQ(arena.Copy<char>("x", 0), nullptr);
    arena.New<Noted>(order, "first");
    arena.NewArray<char>(std::size_t{5} << 20);  // a block of its own between the two
    arena.New<Noted>(order, "second");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

#ifdef DURASTUB_ASAN
TEST(ArenaDeathTest, RunningPastTheLastObjectOfAChunkIsCaught) {
  Arena arena;
  char* last = arena.NewArray<char>(10);
  // Index 16 lies past the ten bytes even when they are rounded up to 16. The volatile access
  // keeps the write from being optimized away.
  EXPECT_DEATH(static_cast<volatile char*>(last)[16] = 1, "use-after-poison");
}
#endif

}  // namespace
