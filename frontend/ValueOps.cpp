/*
 * Computes integer and real results through r and answers a Fault where the operation can fail.
 * Checked integer operations refuse what leaves 64 bits; the wrapping ones work in 64 bits and cut
 * the result to the given width with Wrapped. Real arithmetic takes two steps: RealArith, then
 * Rounded, which turns infinities and NaN into Overflow. No state is kept between calls, and r
 * counts only when the answer is None: on a fault it may be unwritten or hold wrapped bits.
 */
#include "frontend/ValueOps.h"

#include <limits>

namespace M3::ValueOps {

constexpr std::int64_t kMinLong = std::numeric_limits<std::int64_t>::min();

Fault IntArith(Op op, std::int64_t x, std::int64_t y, std::int64_t* r) {
  bool overflow = false;
  switch (op) {
    case Op::Add: overflow = __builtin_add_overflow(x, y, r); break;
    case Op::Sub: overflow = __builtin_sub_overflow(x, y, r); break;
    case Op::Mul: overflow = __builtin_mul_overflow(x, y, r); break;
    case Op::Div:
    case Op::Mod: {
      if (y == 0) return Fault::DivisionByZero;
      // The quotient would be 2^63, one past the largest value, and C++ leaves both / and %
      // undefined here, so neither may be reached.
      if (x == kMinLong && y == -1) {
        if (op == Op::Div) return Fault::Overflow;
        *r = 0;
        return Fault::None;
      }
      // Both round toward minus infinity: -7 DIV 2 = -4, -7 MOD 2 = 1.
      std::int64_t q = x / y;
      std::int64_t m = x % y;
      // C++ truncates toward zero: -7 / 2 gives q = -3, m = -1. The signs of m and y differ, so q
      // becomes -4 and m becomes 1.
      if (m != 0 && ((m < 0) != (y < 0))) {
        --q;
        m += y;
      }
      *r = op == Op::Div ? q : m;
      break;
    }
    default: return Fault::Overflow;
  }
  return overflow ? Fault::Overflow : Fault::None;
}

Fault Negate(std::int64_t x, std::int64_t* r) {
  if (x == kMinLong) return Fault::Overflow;
  *r = -x;
  return Fault::None;
}

Fault Abs(std::int64_t x, std::int64_t* r) {
  if (x == kMinLong) return Fault::Overflow;
  *r = x < 0 ? -x : x;
  return Fault::None;
}

std::int64_t Wrapped(std::int64_t x, int bits) {
  if (bits >= 64) return x;
  // Keep the low bits and extend the sign of the top one.
  std::uint64_t m = std::uint64_t{1} << (bits - 1);
  // With bits = 8 and x = 200, m is 128: 200 ^ 128 = 72, and 72 - 128 = -56. Needs bits of at
  // least 1.
  std::uint64_t low = static_cast<std::uint64_t>(x) & ((m << 1) - 1);
  return static_cast<std::int64_t>((low ^ m) - m);
}

Fault WrappingArith(Op op, std::int64_t x, std::int64_t y, int bits, std::int64_t* r) {
  auto ux = static_cast<std::uint64_t>(x);
  auto uy = static_cast<std::uint64_t>(y);
  switch (op) {
    case Op::Add: *r = Wrapped(static_cast<std::int64_t>(ux + uy), bits); return Fault::None;
    case Op::Sub: *r = Wrapped(static_cast<std::int64_t>(ux - uy), bits); return Fault::None;
    case Op::Mul: *r = Wrapped(static_cast<std::int64_t>(ux * uy), bits); return Fault::None;
    case Op::Div:
    case Op::Mod:
      if (y == 0) return Fault::DivisionByZero;
      // The one quotient that overflows 64 bits: FIRST DIV -1 wraps to FIRST.
      if (x == kMinLong && y == -1) {
        *r = op == Op::Div ? kMinLong : 0;
        return Fault::None;
      }
      // Both faults were excluded above, so the answer can be ignored. At 32 bits, -2147483648 DIV
      // -1 gives 2147483648, which Wrapped turns back into -2147483648.
      IntArith(op, x, y, r);
      *r = Wrapped(*r, bits);
      return Fault::None;
    default: return Fault::Overflow;
  }
}

std::int64_t WrappingNegate(std::int64_t x, int bits) {
  return Wrapped(static_cast<std::int64_t>(std::uint64_t{0} - static_cast<std::uint64_t>(x)), bits);
}

// The smallest value of the width stays negative, as its negation wraps to itself.
std::int64_t WrappingAbs(std::int64_t x, int bits) { return x < 0 ? WrappingNegate(x, bits) : x; }

Fault RealArith(Op op, double x, double y, double* r) {
  switch (op) {
    case Op::Add: *r = x + y; break;
    case Op::Sub: *r = x - y; break;
    case Op::Mul: *r = x * y; break;
    case Op::Slash:
      if (y == 0) return Fault::DivisionByZero;
      *r = x / y;
      break;
    default: return Fault::Overflow;
  }
  return Fault::None;
}

Fault Rounded(double x, bool single, double* r) {
  // Narrowing comes before the finite test: 1e39 is finite as a double but infinite as a float.
  if (single) x = static_cast<float>(x);
  if (!std::isfinite(x)) return Fault::Overflow;
  *r = x;
  return Fault::None;
}

Fault ToInteger(Scope::Builtin fn, double x, std::int64_t* r) {
  switch (fn) {
    case Scope::Builtin::Floor: x = std::floor(x); break;
    case Scope::Builtin::Ceiling: x = std::ceil(x); break;
    case Scope::Builtin::Round: x = std::round(x); break;
    default: x = std::trunc(x); break;
  }
  // 2^63 is the first double that doesn't fit; the comparison also
  // rejects NaN.
  if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return Fault::Overflow;
  *r = static_cast<std::int64_t>(x);
  return Fault::None;
}

}  // namespace M3::ValueOps
