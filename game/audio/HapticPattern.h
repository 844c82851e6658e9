#pragma once
// The haptic patterns gameplay asks for: a block laid (LightImpact), a car at its flag (Success), a lost level
// (Failure).

#include <cstdint>

enum class HapticPattern : int32_t {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
};
