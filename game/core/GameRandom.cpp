#include "game/core/GameRandom.h"

#include <array>
#include "host/core/context.h"

namespace GameRandom {

namespace {
// Each run's generator, seeded from the device's entropy when the run first draws.
struct Seeded {
  std::mt19937 generator = [] {
    std::random_device entropy;
    std::array<std::random_device::result_type, 8> seed{};
    for (auto& s : seed) s = entropy();
    std::seed_seq seq(seed.begin(), seed.end());
    return std::mt19937(seq);
  }();
};
}  // namespace

std::mt19937& Shared() {
  static host::PerEngine<Seeded> seeded;
  return seeded->generator;
}

int Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Shared());
}

}  // namespace GameRandom
