// Seeded random values of any run-time type, for the arguments of logged
// calls: bounds of ordinals, NIL, empty and long texts and open arrays,
// reference graphs with sharing and cycles, and now and then a deep chain.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "interp/Interp.h"

namespace RoundTrip {

class RandomValues {
 public:
  RandomValues(M3::Interp::Program& program, std::uint64_t seed) : program_(program), rng_(seed) {}

  // A fresh graph of the type: shared only within itself.
  M3::Interp::Value Graph(const M3::Interp::RType* type);

 private:
  M3::Interp::Value Make(const M3::Interp::RType* type, int depth);
  M3::Interp::Value Open(const M3::Interp::RType* type, const std::vector<std::int64_t>& shape, std::size_t level,
                         int depth);
  M3::Interp::Value Reference(const M3::Interp::RType* type, int depth);
  M3::Interp::Value Referent(const M3::Interp::RType* dynamic, int depth);
  std::int64_t Ordinal(std::int64_t first, std::int64_t last);
  bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : rng_() % n; }
  // The REF and object types a REFANY may hold.
  const std::vector<const M3::Interp::RType*>& Referable();

  M3::Interp::Program& program_;
  std::mt19937_64 rng_;
  int budget_ = 0;  // reference cells the graph may still make
  std::vector<M3::Interp::Value> made_;  // the graph's cells, for sharing and cycles
  std::vector<const M3::Interp::RType*> referable_;
  bool referableKnown_ = false;
};

}  // namespace RoundTrip
