#pragma once
// What every Inkway program (inkway, inkway-pack, inkway-logd, inkway-docs, inkway-webview) does alike: where it
// finds its runtime files and helpers, and which codes it exits with (the command line: host/core/command_line.h).
//
// Header only, so the dev servers and the web view's helper, which link no project library, share it too.
//
// Exit codes: 0 success (and --help, --version); 1 a failure at run time; 2 a usage error, said in one line on
// standard error ("<program>: <what> (see <program> --help)") before anything runs.

#include <filesystem>
#include <string>
#include <system_error>

namespace host::program {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

/// The folder of the running executable (from /proc/self/exe), without a trailing separator; "." when it cannot be
/// read.
inline std::string executableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return ".";
  return exe.parent_path().string();
}

/// The runtime folder of an executable in `executableDir`: that folder itself when it has a resources/ folder (the
/// build tree, build/<preset>/bin), otherwise <prefix>/share/inkway of an installed program (in <prefix>/bin, or a
/// helper in <prefix>/libexec/inkway).
inline std::string runtimeDirFor(std::string executableDir) {
  namespace fs = std::filesystem;
  while (executableDir.size() > 1 && executableDir.back() == '/') executableDir.pop_back();
  const fs::path base = fs::path(executableDir).lexically_normal();
  std::error_code ec;
  if (fs::is_directory(base / "resources", ec)) return base.string();
  const bool helper = base.filename() == "inkway" && base.parent_path().filename() == "libexec";
  const fs::path prefix = helper ? base.parent_path().parent_path() : base.parent_path();
  return (prefix / "share" / "inkway").lexically_normal().string();
}

/// A helper program the game starts (inkway-webview): beside the executable in a build tree,
/// <prefix>/libexec/inkway/<name> when installed.
inline std::string helperPath(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = executableDir();
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return (dir / name).string();
  return (dir / ".." / "libexec" / "inkway" / name).lexically_normal().string();
}

}  // namespace host::program
