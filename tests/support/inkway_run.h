#pragma once
// What the whole-game tests share: the build's folders from the environment CTest gives, reading a file whole, and
// running the inkway executable with its log in a file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace inkway_test {

inline std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// How many times `what` occurs in `text`.
inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

/// Runs the built inkway with `args`, writing its log to `logFile` (standard output and error are dropped); answers
/// its exit status (-1 when it did not exit normally) and puts the log into `log`.
inline int runInkway(std::vector<std::string> args, const std::filesystem::path& logFile, std::string& log) {
  std::filesystem::remove(logFile);
  args.insert(args.begin(), env("INKWAY_RUNTIME_DIR") + "/inkway");
  args.insert(args.end(), {"--log", logFile.string()});
  const int status = runProgram(args);
  log = readAll(logFile);
  return status;
}

}  // namespace inkway_test
