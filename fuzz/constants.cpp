// The constants table as the object storage serves it: parsed by the table loader, read into rows and the eight
// constants.
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "game/resources/ConfigMgr.h"
#include "game/resources/ConfigTableData.h"
#include "game/resources/ConstantDataMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  ConfigTableData table("constant", [](const nlohmann::json& doc) { ConstantDataMgr().InitJson(doc); });
  ConfigMgr::Instance()->SerConfig(table, text);
  return 0;
}
