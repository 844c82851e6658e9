#pragma once
// The game's look: a bright casual palette. Cameras clear to the sky colour, the default light comes from the
// upper left in front, and the ambient term is high so shadowed faces stay readable and colours stay clean.

#include "host/core/math.h"

namespace host::render::look {

inline constexpr Color kSky{0.62f, 0.84f, 0.98f, 1};        // soft sky blue, the default clear colour
inline constexpr Color kSkyHorizon{0.85f, 0.94f, 1.0f, 1};  // paler band for backdrops
inline constexpr Color kGrass{0.47f, 0.80f, 0.36f, 1};
inline constexpr Color kEarth{0.86f, 0.67f, 0.45f, 1};
inline constexpr Color kInk{0.23f, 0.29f, 0.85f, 1};        // the player's stroke
inline constexpr Color kCar{0.98f, 0.36f, 0.33f, 1};
inline constexpr Color kTyre{0.22f, 0.22f, 0.26f, 1};
inline constexpr Color kFlag{1.0f, 0.80f, 0.22f, 1};
inline constexpr Color kHazard{0.93f, 0.26f, 0.42f, 1};
inline constexpr Color kWhite{1, 1, 1, 1};

/// Direction the default sun's light travels (down, to the right, away from a camera looking along +z).
inline const Vec3 kSunDirection = glm::normalize(Vec3(0.3f, -0.8f, 0.5f));
inline constexpr Color kSunColor{0.55f, 0.54f, 0.52f, 1};
inline constexpr Color kAmbient{0.60f, 0.62f, 0.68f, 1};

}  // namespace host::render::look
