#pragma once
// The game's one pseudo-random generator for picks, shuffles and codes. It is seeded once per process from the
// operating system's entropy (std::random_device), so two picks made in the same clock tick still differ and no
// sequence can be guessed from the time the game started.
#include <cstddef>
#include <random>

namespace GameRandom {

/// The shared generator (main thread only, like everything that uses it).
std::mt19937& Shared();

/// A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);

/// A uniform index into a collection of `count` elements (0 when count is 0).
inline size_t Index(size_t count) { return count == 0 ? 0 : static_cast<size_t>(Range(0, static_cast<int>(count))); }

}  // namespace GameRandom
