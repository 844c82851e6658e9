#pragma once
// Test content built by the real pack builder: write source files into a temporary folder, run inkway-pack on it,
// and read the trees it wrote. INKWAY_PACK_EXE is the builder's path (a compile definition of the test targets that
// run it); without it only the temporary-folder helpers are here.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/built_packs.h"
#include "tests/support/process.h"

namespace inkway_test {

/// A temporary folder, removed with everything in it when the object goes away.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "inkway-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    m_path = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& rel) const { return m_path + "/" + rel; }

 private:
  std::string m_path;
};

inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

#ifdef INKWAY_PACK_EXE
/// Runs inkway-pack with `args`; returns its exit status (-1 when it did not exit normally), its standard output and
/// error together in `output`.
inline int runPackBuilder(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::vector<std::string> argv{INKWAY_PACK_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string text;
  const int status = runProgramCapturing(argv, text);
  if (output) *output = std::move(text);
  return status;
}

/// The standard settings of test content: key "testkey", Android, version 1.0.1.
inline const char* kTestGameConfig =
    R"({"version": "1.0.1", "gameKey": "testkey", "plat": "Android", "useHotPath": true})";

/// Writes `files` (path relative to the content folder -> text) under root/content and builds them into root/out.
/// Returns the builder's exit status.
inline int buildContent(const TempDir& root, const std::map<std::string, std::string>& files,
                        std::string* output = nullptr) {
  for (auto& [rel, text] : files) writeText(root / ("content/" + rel), text);
  return runPackBuilder({root / "content", root / "out"}, output);
}

/// The object-storage folder of the test content's packs.
inline std::string packFolder(const TempDir& root) {
  return storagePacks(std::filesystem::path(root / "out") / "cdn", "testkey", "1.0.1").string();
}
#endif

}  // namespace inkway_test
