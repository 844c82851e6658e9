// The preferences file as the device's storage gives it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/quiet.h"
#include "host/io/files.h"
#include "host/io/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("inkway-fuzz-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {  // the folder goes with the run (a replay of the corpus in ./test, or a campaign)
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("inkway-fuzz-prefs-" + std::to_string(::getpid())), ec);
    });
    return d;
  }();
  const std::string file = (dir / "prefs.json").string();
  host::io::writeFile(file, std::string(reinterpret_cast<const char*>(data), size));
  {
    host::io::Prefs prefs(file);
    prefs.getString("Tips_1", "");
    prefs.getInt("ISVIBRATE", 1);
    prefs.setInt("ISVIBRATE", 0);
  }
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(e.path(), ec);
  return 0;
}
