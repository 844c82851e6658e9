#include "host/io/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace host::io {
namespace {

// In the browser the data directory is IndexedDB under an in-memory tree: a replaced file is on disk once the
// page's next sync of that tree has finished (tools/web/shell/boot.js, Module.persist). A sync copies the tree as it
// is at that moment in one transaction, so a reload during a save finds the old file or the new one.
void persistFile() {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (Module.persist) Module.persist();
  });
#endif
}

void setError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

std::string errnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::string parentOf(const std::string& path) {
  std::filesystem::path p(path);
  std::string parent = p.parent_path().string();
  return parent.empty() ? "." : parent;
}

// Writes all of `bytes` to `fd`, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Whether the temporary file named "<name>.tmp-<pid>-<n>" may still be written: it belongs to this process (another
// thread's write in flight) or to one that is still running (two games started on one data directory).
bool writerMayBeAlive(const std::string& afterPrefix) {
  const size_t dash = afterPrefix.find('-');
  if (dash == 0 || dash == std::string::npos) return false;
  long pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (afterPrefix[i] < '0' || afterPrefix[i] > '9' || pid > 100000000) return false;
    pid = pid * 10 + (afterPrefix[i] - '0');
  }
  if (pid <= 0) return false;
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Removes temporary files of earlier writes of `path` that a crashed writer left behind ("<name>.tmp-*"), never
// `keep` and never one another writer still has in hand: removing it would make that writer's rename fail.
void removeStaleTemporaries(const std::string& path, const std::string& keep) {
  std::filesystem::path target(path);
  const std::string prefix = target.filename().string() + ".tmp-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(parentOf(path), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && entry.path().string() != keep && !writerMayBeAlive(name.substr(prefix.size())))
      std::filesystem::remove(entry.path(), ec);
  }
}

std::atomic<uint64_t> g_tempCounter{0};

}  // namespace

namespace {

std::string sizeText(uint64_t bytes) {
  if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string notRegular(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) return "cannot read " + path + ": it is a folder";
  const char* kind = S_ISFIFO(mode) ? "a pipe" : S_ISSOCK(mode) ? "a socket" : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "not a file";
  return "cannot read " + path + ": it is " + kind + ", not a regular file";
}

std::string tooLarge(const std::string& path, uint64_t maxBytes) {
  return "cannot read " + path + ": it is larger than " + sizeText(maxBytes);
}

}  // namespace

std::string checkReadableFile(const std::string& path, uint64_t maxBytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errnoText("cannot open", path);
  if (!S_ISREG(st.st_mode)) return notRegular(path, st.st_mode);
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge(path, maxBytes);
  return "";
}

std::optional<std::string> readFile(const std::string& path, std::string* error, uint64_t maxBytes) {
  // Opened without waiting: a pipe with no writer would block the open itself. A regular file reads the same.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    setError(error, errnoText("cannot open", path));
    return std::nullopt;
  }
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode)) {
    setError(error, statted ? notRegular(path, st.st_mode) : errnoText("cannot read", path));
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    setError(error, tooLarge(path, maxBytes));
    ::close(fd);
    return std::nullopt;
  }
  // The size is a hint only (/proc files report 0, a file may grow while it is read): read until the end, but never
  // past the limit.
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      setError(error, errnoText("cannot read", path));
      ::close(fd);
      return std::nullopt;
    }
    if (bytes.size() + static_cast<uint64_t>(n) > maxBytes) {
      setError(error, tooLarge(path, maxBytes));
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool writeFile(const std::string& path, std::string_view bytes, std::string* error) {
  const std::string temp =
      path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1));
  // A new file of our own: never a link or a file someone left under that name (the rename below replaces a link
  // at `path` itself instead of writing through it).
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    setError(error, errnoText("cannot create", temp));
    return false;
  }
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
    setError(error, errnoText("cannot write", temp));
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    setError(error, errnoText("cannot close", temp));
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    setError(error, errnoText("cannot replace", path));
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is durable only once the folder's entry is on disk.
  int dir = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  removeStaleTemporaries(path, temp);
  persistFile();
  return true;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool deleteFile(const std::string& path, std::string* error) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  setError(error, errnoText("cannot delete", path));
  return false;
}

bool renameFile(const std::string& from, const std::string& to, std::string* error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  setError(error, errnoText("cannot rename " + from + " to", to));
  return false;
}

bool createFolders(const std::string& path, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (folderExists(path)) return true;
  setError(error, "cannot create folder " + path + ": " + (ec ? ec.message() : std::string("not a folder")));
  return false;
}

std::optional<uint64_t> fileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace host::io
