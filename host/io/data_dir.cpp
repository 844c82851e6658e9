#include "host/io/data_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/core/context.h"
#include "host/core/log.h"
#include "host/io/files.h"

namespace host::io {
namespace {

// The run's data directory (one per engine).
struct DataDir {
  std::string setting;  // from setDataDir; "" = default
  std::string dir;      // resolved directory, valid when resolved
  bool resolved = false;
};
DataDir& state() {
  static host::PerEngine<DataDir> s;
  return *s;
}

std::string withoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

void setDataDir(std::string dir) {
  state().setting = std::move(dir);
  state().resolved = false;
}

std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return withoutTrailingSlash(xdg) + "/inkway";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return withoutTrailingSlash(home) + "/.local/share/inkway";
  return withoutTrailingSlash(std::filesystem::temp_directory_path().string()) + "/inkway";
}

const std::string& dataDir() {
  DataDir& s = state();
  std::string& dir = s.dir;
  if (!s.resolved) {
    dir = s.setting.empty() ? defaultDataDir() : withoutTrailingSlash(s.setting);
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(dir, ec);
    if (!ec) dir = abs.lexically_normal().string();
    dir = withoutTrailingSlash(dir);
    std::string error;
    if (!createFolders(dir, &error))
      logError("cannot create the data directory " + dir + ": " + error + " (choose another with --data-dir)");
    s.resolved = true;
  }
  return dir;
}

bool dataDirUsable(std::string* error) {
  const std::string& dir = dataDir();
  std::string why;
  if (!folderExists(dir)) {
    if (error) *error = "cannot create the data directory " + dir;
    return false;
  }
  // A file of this process's own made and removed: whether the folder takes new files, without the fsyncs and the
  // clean-up of a real write (every level-checker trial starts an application and asks this).
  const std::string probe = dir + "/.inkway-write-check-" + std::to_string(::getpid());
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {  // left by a run of ours that was killed, or by this one a moment ago
    ::unlink(probe.c_str());
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    if (error) *error = "the data directory " + dir + " cannot be written (cannot create " + probe + ": " +
                        std::strerror(errno) + ")";
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::optional<std::string> pathInside(const std::string& folder, const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  std::filesystem::path rel = std::filesystem::path(relative).lexically_normal();
  if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
  auto first = rel.begin();
  if (first != rel.end() && (first->string() == ".." || first->string() == ".")) return std::nullopt;
  return withoutTrailingSlash(folder) + "/" + rel.string();
}

}  // namespace host::io
