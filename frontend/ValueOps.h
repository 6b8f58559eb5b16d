// The operations on values that constant folding and the interpreter share:
// integer arithmetic in 64 bits with overflow, DIV and MOD rounding toward
// minus infinity, reals with REAL rounding, the conversions to integers,
// set arithmetic and ordering. Each answers a Fault instead of reporting:
// the caller words the error for its own setting.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "frontend/Ast.h"
#include "frontend/Scope.h"

namespace M3::ValueOps {

enum class Fault : std::uint8_t { None, Overflow, DivisionByZero };

// The 32-bit INTEGER of the default target.
constexpr std::int64_t kMinInteger = -2147483648LL;
constexpr std::int64_t kMaxInteger = 2147483647LL;
inline bool FitsInteger(std::int64_t v) { return v >= kMinInteger && v <= kMaxInteger; }
// INTEGER's width in bits, from its range, and LONGINT's.
constexpr int kIntegerBits = std::bit_width(static_cast<std::uint64_t>(kMaxInteger)) + 1;
constexpr int kLongintBits = 64;

// INTEGER of a target whose word has `bits` bits (32 or 64).
constexpr std::int64_t MinInteger(int bits) { return bits == 64 ? INT64_MIN : kMinInteger; }
constexpr std::int64_t MaxInteger(int bits) { return bits == 64 ? INT64_MAX : kMaxInteger; }
constexpr bool FitsInteger(std::int64_t v, int bits) { return v >= MinInteger(bits) && v <= MaxInteger(bits); }

// x op y for +, -, *, DIV and MOD in 64 bits; any other op is a fault of
// the caller.
Fault IntArith(Op op, std::int64_t x, std::int64_t y, std::int64_t* r);
Fault Negate(std::int64_t x, std::int64_t* r);
Fault Abs(std::int64_t x, std::int64_t* r);

// The same at run time, where integers wrap in two's complement at `bits`
// (at most 64) as Word operations do: the only fault left is DIV or MOD
// by zero. The operands are values of that width.
std::int64_t Wrapped(std::int64_t x, int bits);
Fault WrappingArith(Op op, std::int64_t x, std::int64_t y, int bits, std::int64_t* r);
std::int64_t WrappingNegate(std::int64_t x, int bits);
std::int64_t WrappingAbs(std::int64_t x, int bits);

// x op y for +, -, * and /; the result still to be rounded (Rounded).
Fault RealArith(Op op, double x, double y, double* r);
// A result kept in REAL (single) or LONGREAL precision; Overflow when it is
// not finite.
Fault Rounded(double x, bool single, double* r);

// FLOOR, CEILING, ROUND or TRUNC of x in 64 bits.
Fault ToInteger(Scope::Builtin fn, double x, std::int64_t* r);

// -1, 0 or 1.
inline int Compare(std::int64_t x, std::int64_t y) { return x < y ? -1 : (x > y ? 1 : 0); }
inline int Compare(double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); }

// Sets are sequences of member flags of one length (any container with
// size() and operator[]): +, -, *, / give union, difference, intersection
// and symmetric difference into r, which has their length.
template <class X, class Y, class R>
bool SetArith(Op op, const X& x, const Y& y, R& r) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    bool p = x[i], q = y[i];
    switch (op) {
      case Op::Add: r[i] = p || q; break;
      case Op::Sub: r[i] = p && !q; break;
      case Op::Mul: r[i] = p && q; break;
      case Op::Slash: r[i] = p != q; break;
      default: return false;
    }
  }
  return true;
}

// x <= y (proper: x < y) as sets.
template <class X, class Y>
bool SetLess(const X& x, const Y& y, bool proper) {
  bool equal = true;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] && !y[i]) return false;
    if (x[i] != y[i]) equal = false;
  }
  return !proper || !equal;
}

}  // namespace M3::ValueOps
