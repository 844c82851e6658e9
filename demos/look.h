#pragma once
// The game's look for the demos: a bright casual palette over the renderer's defaults (cameras clear to a soft
// sky, the default light comes from the upper left in front with a high ambient term, so colours stay clean).

#include "host/core/math.h"
#include "host/render/camera.h"
#include "host/render/light.h"

namespace demos::look {

inline constexpr host::Color kSky = host::render::Camera::kDefaultBackground;
inline constexpr host::Color kSkyHorizon{0.85f, 0.94f, 1.0f, 1};  // paler band for backdrops
inline constexpr host::Color kGrass{0.47f, 0.80f, 0.36f, 1};
inline constexpr host::Color kEarth{0.86f, 0.67f, 0.45f, 1};
inline constexpr host::Color kInk{0.23f, 0.29f, 0.85f, 1};  // the player's stroke
inline constexpr host::Color kCar{0.98f, 0.36f, 0.33f, 1};
inline constexpr host::Color kTyre{0.22f, 0.22f, 0.26f, 1};
inline constexpr host::Color kFlag{1.0f, 0.80f, 0.22f, 1};
inline constexpr host::Color kHazard{0.93f, 0.26f, 0.42f, 1};
inline constexpr host::Color kWhite{1, 1, 1, 1};

/// Direction the sun's light travels (down, to the right, away from a camera looking along +z).
inline const host::Vec3 kSunDirection = host::render::Light::defaultDirection();
inline constexpr host::Color kSunColor = host::render::Light::kDefaultColor;
inline constexpr host::Color kAmbient = host::render::Light::kDefaultAmbient;

}  // namespace demos::look
