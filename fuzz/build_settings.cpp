// The build settings record (build/GameConfig.json) as the pack builder and the game read it.
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "game/resources/GameConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  std::string error;
  GameConfig::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  return 0;
}
