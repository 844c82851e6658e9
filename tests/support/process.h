#pragma once
// Starting a program from a test: posix_spawn with an argument list (no shell, so no quoting), its standard output
// and error sent to files or dropped, and its exit status.
//
//   int status = inkway_test::runProgram({"sox", "-n", path, "synth", "1", "sine", "440"});
//   std::string out;
//   int status = inkway_test::runProgramCapturing({exe, "--quiet", dir}, out);   // stdout and stderr together

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace inkway_test {

/// Where a started program's standard output and error go: a file path (truncated first), "" for /dev/null.
/// `sameFile` sends standard error to wherever standard output goes.
struct ProgramOutput {
  std::string out;
  std::string err;
  bool sameFile = false;
};

/// Starts `argv` (argv[0] looked up on PATH when it has no slash) with its output sent as `output` says; answers its
/// process id, or 0 when it could not be started.
inline pid_t spawnProgram(const std::vector<std::string>& argv, const ProgramOutput& output = {}) {
  if (argv.empty()) return 0;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = output.out.empty() ? "/dev/null" : output.out;
  const std::string err = output.err.empty() ? "/dev/null" : output.err;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output.sameFile)
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  pid_t pid = 0;
  const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : 0;
}

/// Runs `argv` (argv[0] is looked up on PATH when it has no slash) and waits for it. Answers its exit status, or -1
/// when it could not be started or did not exit normally (killed by a signal).
inline int runProgram(const std::vector<std::string>& argv, const ProgramOutput& output = {}) {
  if (argv.empty()) return -1;
  const pid_t pid = spawnProgram(argv, output);
  if (pid == 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A program started in the background (a dev server for an end-to-end run), stopped with SIGTERM and waited for
/// when the object goes away.
///
///   inkway_test::BackgroundProgram logd({exe, "--port", "0", "--port-file", file}, {outFile});
class BackgroundProgram {
 public:
  BackgroundProgram(const std::vector<std::string>& argv, const ProgramOutput& output = {})
      : m_pid(spawnProgram(argv, output)) {}
  ~BackgroundProgram() { stop(); }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool started() const { return m_pid > 0; }
  /// True once the program has ended by itself (its status is then collected; stop() answers -1).
  bool exited() {
    if (m_pid <= 0) return true;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
    m_pid = 0;
    return true;
  }
  /// Sends `signal` (SIGTERM; SIGKILL ends it at once, as a crash or a task killer would) and waits; answers the
  /// exit status (-1 when it did not exit normally or was not running).
  int stop(int signal = SIGTERM) {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, signal);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0)
      if (errno != EINTR) break;
    m_pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = 0;
};

/// Runs `argv` with its standard output and error together in `output`; answers as runProgram.
inline int runProgramCapturing(const std::vector<std::string>& argv, std::string& output) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "inkway-output-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return -1;
  ::close(fd);
  const int status = runProgram(argv, {pattern, "", true});
  std::ifstream in(pattern, std::ios::binary);
  output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::error_code ec;
  fs::remove(pattern, ec);
  return status;
}

}  // namespace inkway_test
