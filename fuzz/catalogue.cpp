// The pack catalogue (UpdateData.json) as a download or the local copy gives it, read as the hot update reads it.
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "game/resources/ABUpdateMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  ABUpdateMgr::ParseCatalogue(text, "/tmp/inkway-fuzz-catalogue", &why);
  return 0;
}
