// The pack catalogue (UpdateData.json) as a download or the local copy gives it, read through the stored map form
// with the members of a catalogue entry (ABConfig's: abName, path, crc, size).
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "game/core/Serialization.h"
#include "game/core/SerializationHelper.h"
#include "game/core/StoredFields.h"

namespace {
struct Entry {
  std::string abName;
  std::string path;
  uint32_t crc = 0;
  float size = 0;
  static constexpr auto Fields = std::make_tuple(Stored("abName", &Entry::abName), Stored("path", &Entry::path),
                                                 Stored("crc", &Entry::crc), Stored("size", &Entry::size));
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto catalogue = SerializationHelper::FromJson<Serialization<std::string, Entry>>(text).ToDictionary();
    SerializationHelper::ToJson(Serialization<std::string, Entry>(catalogue));
  } catch (const SerializationError&) {
    // refused with a reason: what the reader should do
  }
  return 0;
}
