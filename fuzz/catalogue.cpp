// The pack catalogue (UpdateData.json) as a download or the local copy gives it, read through the stored map form
// with the game's catalogue entry (ABConfig).
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "game/core/Serialization.h"
#include "game/core/SerializationHelper.h"
#include "game/resources/ABConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto catalogue = SerializationHelper::FromJson<Serialization<std::string, ABConfig>>(text).ToDictionary();
    SerializationHelper::ToJson(Serialization<std::string, ABConfig>(catalogue));
  } catch (const SerializationError&) {
    // refused with a reason: what the reader should do
  }
  return 0;
}
