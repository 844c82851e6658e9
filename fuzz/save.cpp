// The player's save file as a damaged or edited device gives it: read at boot, repaired, then a tick of stamina and
// the progress step on top of whatever it held.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/quiet.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/resources/ConstantDataMgr.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"

namespace {
const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("inkway-fuzz-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {  // the folder goes with the run (a replay of the corpus in ./test, or a campaign)
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("inkway-fuzz-save-" + std::to_string(::getpid())), ec);
    });
    host::io::setDataDir(d.string());
    ConstantDataMgr::palyEnergyCs = 5;
    ConstantDataMgr::palyEnergyMax = 5;
    ConstantDataMgr::tlRecover = 300;
    ConstantDataMgr::MaxLeave = 60;
    ConstantDataMgr::infiniteEnergyVideo = 3;
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  const std::filesystem::path& dir = folder();
  host::io::writeFile((dir / "playerData.json").string(), std::string(reinterpret_cast<const char*>(data), size));
  PlayerDataMgr& mgr = *PlayerDataMgr::Instance();
  mgr.playerData.reset();
  mgr.Init();
  // The stamina arithmetic over the repaired record: a tick of the refill, a level's cost, a video counted.
  static timeaxismanager stamina;
  stamina.counttili();
  stamina.isinfinite();
  if (stamina.iscanusestrength(1)) stamina.usestrength(1, false);
  stamina.addinfinitvideotime(false);
  mgr.ToNextLevel();
  mgr.Save();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(e.path(), ec);
  return 0;
}
