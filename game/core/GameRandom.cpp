#include "game/core/GameRandom.h"

#include <array>

namespace GameRandom {

std::mt19937& Shared() {
  static std::mt19937 generator = [] {
    std::random_device entropy;
    std::array<std::random_device::result_type, 8> seed{};
    for (auto& s : seed) s = entropy();
    std::seed_seq seq(seed.begin(), seed.end());
    return std::mt19937(seq);
  }();
  return generator;
}

int Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Shared());
}

}  // namespace GameRandom
