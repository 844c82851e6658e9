#pragma once
// The ad manager's switch.
#include <cstdint>

enum class ADSate : int32_t {
  Enable = 0,   // requests go to the provider
  Disable = 1,  // ads are off: requests are refused
  Skip = 2,     // ads are skipped: videos count as watched, every other request is refused
};
