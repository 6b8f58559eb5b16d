/*
 * Folds a call of a Word operation to its constant value. One table ties each name to its
 * operation and argument count, and both entry points search it through Find. Apply checks the
 * count, cuts the arguments to unsigned words, computes in 64 bits, then masks the result and
 * extends its sign. On failure it returns before *result is written.
 */
#include "frontend/WordFold.h"

#include <array>

namespace M3::WordFold {
namespace {

enum class Op : std::uint8_t {
  Plus, Times, Minus, Divide, Mod, LT, LE, GT, GE, And, Or, Xor, Not,
  Shift, LeftShift, RightShift, Rotate, LeftRotate, RightRotate, Extract, Insert,
};

struct Entry {
  std::string_view name;
  Op op;
  std::size_t arity;
};

constexpr std::array<Entry, 21> kOperations = {{
    {"Plus", Op::Plus, 2},         {"Times", Op::Times, 2},         {"Minus", Op::Minus, 2},
    {"Divide", Op::Divide, 2},     {"Mod", Op::Mod, 2},             {"LT", Op::LT, 2},
    {"LE", Op::LE, 2},             {"GT", Op::GT, 2},               {"GE", Op::GE, 2},
    {"And", Op::And, 2},           {"Or", Op::Or, 2},               {"Xor", Op::Xor, 2},
    {"Not", Op::Not, 1},           {"Shift", Op::Shift, 2},         {"LeftShift", Op::LeftShift, 2},
    {"RightShift", Op::RightShift, 2}, {"Rotate", Op::Rotate, 2},   {"LeftRotate", Op::LeftRotate, 2},
    {"RightRotate", Op::RightRotate, 2}, {"Extract", Op::Extract, 3}, {"Insert", Op::Insert, 4},
}};

const Entry* Find(std::string_view name) {
  for (const Entry& e : kOperations)
    if (e.name == name) return &e;
  return nullptr;
}

// A shift or rotation by n, which must lie in 0 .. bits - 1.
bool InWord(std::int64_t n, int bits, std::string* error) {
  if (n >= 0 && n < bits) return true;
  *error = "shifts by " + std::to_string(n) + ", outside 0.." + std::to_string(bits - 1);
  return false;
}

}  // namespace

bool IsOperation(std::string_view name, std::size_t* n) {
  const Entry* e = Find(name);
  // An unknown name leaves *n as it was, so test the result before using the count.
  if (e != nullptr) *n = e->arity;
  return e != nullptr;
}

bool Apply(std::string_view name, std::span<const std::int64_t> args, int bits, std::int64_t* result,
           std::string* error) {
  const Entry* e = Find(name);
  // The count check comes before any indexing: everything below reads args by the arity in the
  // table.
  if (e == nullptr || args.size() != e->arity) {
    *error = "is no operation of Word";
    return false;
  }
  // Shifting a 64-bit value by 64 is undefined in C++, so the full word gets its own case.
  const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  auto word = [&](std::size_t i) { return static_cast<std::uint64_t>(args[i]) & mask; };
  std::uint64_t x = word(0), y = args.size() > 1 ? word(1) : 0;
  std::uint64_t r = 0;
  auto rotate = [&](std::int64_t n) {
    // C++ % keeps the sign of n, hence the second step: for n = -1 and 32 bits, -1 + 32 gives k =
    // 31.
    auto k = static_cast<unsigned>(((n % bits) + bits) % bits);
    return k == 0 ? x : ((x << k) | (x >> (static_cast<unsigned>(bits) - k))) & mask;
  };
  switch (e->op) {
    case Op::Plus: r = x + y; break;
    case Op::Times: r = x * y; break;
    case Op::Minus: r = x - y; break;
    case Op::Divide:
    case Op::Mod:
      if (y == 0) {
        *error = "divides by zero";
        return false;
      }
      r = e->op == Op::Divide ? x / y : x % y;
      break;
    // Comparisons see unsigned words: -1 is the largest, so LT(-1, 0) gives 0.
    case Op::LT: r = x < y; break;
    case Op::LE: r = x <= y; break;
    case Op::GT: r = x > y; break;
    case Op::GE: r = x >= y; break;
    case Op::And: r = x & y; break;
    case Op::Or: r = x | y; break;
    case Op::Xor: r = x ^ y; break;
    case Op::Not: r = ~x; break;
    case Op::Shift: {
      // The signed argument is read, not y, because its sign gives the direction and masking would
      // lose it.
      std::int64_t n = args[1];
      if (n <= -bits || n >= bits) r = 0;
      else r = n >= 0 ? x << n : x >> -n;
      break;
    }
    case Op::LeftShift:
    case Op::RightShift:
      if (!InWord(args[1], bits, error)) return false;
      r = e->op == Op::LeftShift ? x << args[1] : x >> args[1];
      break;
    case Op::Rotate: r = rotate(args[1]); break;
    case Op::LeftRotate:
    case Op::RightRotate:
      if (!InWord(args[1], bits, error)) return false;
      r = rotate(e->op == Op::LeftRotate ? args[1] : -args[1]);
      break;
    case Op::Extract:
    case Op::Insert: {
      std::int64_t i = args[args.size() - 2], n = args[args.size() - 1];
      // Testing i > bits first keeps bits - i from going negative, and comparing n with it avoids
      // an overflow in i + n.
      if (i < 0 || n < 0 || i > bits || n > bits - i) {
        *error = "takes " + std::to_string(n) + " bits from bit " + std::to_string(i) + ", beyond the " +
                 std::to_string(bits) + " of a word";
        return false;
      }
      std::uint64_t field = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
      // An empty field may start at i = bits; both branches then avoid a shift by 64.
      if (e->op == Op::Extract)
        r = i >= 64 ? 0 : (x >> i) & field;
      else
        r = n == 0 ? x : (x & ~(field << i)) | ((y & field) << i);
      break;
    }
  }
  // Drops carries and bits shifted out: with 32 bits, 2147483647 + 1 leaves 0x80000000, which
  // becomes -2147483648 below.
  r &= mask;
  // Back to INTEGER: the word's top bit is the sign.
  if (bits < 64 && (r >> (bits - 1)) != 0) r |= ~mask;
  *result = static_cast<std::int64_t>(r);
  return true;
}

}  // namespace M3::WordFold
