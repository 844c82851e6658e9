#pragma once
// What the whole-game tests share: the build's folders from the environment CTest gives, reading a file whole, and
// running the inkway executable with its log in a file.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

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

/// Runs the built inkway with `args` (already quoted where needed), writing its log to `logFile` (standard error is
/// dropped); answers its exit status (-1 when it did not exit normally) and puts the log into `log`.
inline int runInkway(const std::string& args, const std::filesystem::path& logFile, std::string& log) {
  std::filesystem::remove(logFile);
  const std::string cmd =
      "'" + env("INKWAY_RUNTIME_DIR") + "/inkway' " + args + " --log '" + logFile.string() + "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  log = readAll(logFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace e2e
