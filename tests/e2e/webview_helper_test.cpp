// The real web view helper, inkway-webview, under a virtual X server: hostile bytes from its input are refused line
// by line and it goes on answering the game.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/inkway_run.h"

namespace fs = std::filesystem;

namespace {

// The helper with its standard input and output on one end of a socket pair, as the game starts it.
class Helper {
 public:
  Helper() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string exe = inkway_test::env("INKWAY_RUNTIME_DIR") + "/inkway-webview";
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    if (posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_fd = fds[0];
  }
  ~Helper() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_pid > 0) {
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
  }
  void send(const std::string& bytes) { ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
  // The next line the helper says, or "" when it says nothing more (ended) within a minute.
  std::string next() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (const size_t eol = m_input.find('\n'); eol != std::string::npos) {
        std::string line = m_input.substr(0, eol);
        m_input.erase(0, eol + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{m_fd, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return "";
      char buffer[4096];
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) return "";
      m_input.append(buffer, size_t(n));
    }
  }
  // Whether the helper ended, and with which exit status, once its input closed.
  int closeAndWait() {
    ::shutdown(m_fd, SHUT_WR);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = 0;
  int m_fd = -1;
  std::string m_input;
};

TEST(WebViewHelper, SurvivesAnyBytesAndStillLoadsTheNextDocument) {
  const fs::path page = fs::temp_directory_path() / ("inkway-helper-" + std::to_string(::getpid()) + ".html");
  std::ofstream(page) << "<html><body>inkway</body></html>";
  Helper helper;
  ASSERT_GT(helper.pid(), 0);
  ASSERT_EQ(helper.next(), "ready");
  helper.send("place 10 10 300 300\n");
  // Each hostile line gets one refusal; none ends the helper.
  const std::string hostile[] = {
      std::string("load file:///\xff\xfe\n"),
      std::string("load file:///a\0b\n", 17),
      std::string("\x1b]0;title\x07\n"),
      "place 99999999999 0 1 1\n",
      "load " + std::string(40000, 'a') + "\n",
  };
  for (const std::string& bytes : hostile) {
    helper.send(bytes);
    EXPECT_EQ(helper.next().rfind("refused ", 0), 0u) << "after " << bytes.substr(0, 40);
  }
  const std::string url = "file://" + page.string();
  helper.send("load " + url + "\n");
  EXPECT_EQ(helper.next(), "loaded " + url);
  EXPECT_EQ(helper.closeAndWait(), 0);
  fs::remove(page);
}

}  // namespace
