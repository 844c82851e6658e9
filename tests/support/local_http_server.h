#pragma once
// Real HTTP servers on 127.0.0.1 for tests and benchmarks: cpp-httplib on a free port, a raw socket server that
// resets its connections in the middle of a body, and one that never answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace inkway_test {

/// An httplib::Server listening on 127.0.0.1 (any free port) in its own thread. Add routes to `server` before
/// the first request; the listening thread starts in the constructor (connections wait in the backlog until then).
class LocalHttpServer {
 public:
  explicit LocalHttpServer(size_t threads = 64) : LocalHttpServer(std::make_unique<httplib::Server>(), threads) {}
  /// An HTTPS server with the given PEM certificate and key files.
  LocalHttpServer(const std::string& certFile, const std::string& keyFile, size_t threads = 8)
      : LocalHttpServer(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str()), threads) {
    m_scheme = "https";
  }
  LocalHttpServer(std::unique_ptr<httplib::Server> owned, size_t threads)
      : m_owned(std::move(owned)), server(*m_owned) {
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_socket_options([this](int fd) {
      int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      if (m_listenFd < 0) m_listenFd = fd;
    });
    // An idle kept-alive connection holds its server thread, and stop() waits for it, by default for 5 s after the
    // last answer: a fixture's client is still alive when its server stops. A second is plenty between the requests
    // of one test (a client whose connection was closed simply opens another).
    server.set_keep_alive_timeout(1);
    m_port = server.bind_to_any_port("127.0.0.1");
    // The library listens with a backlog of 5: with more clients connecting at once the kernel drops their SYNs
    // and they retry a second later. Listening again on the same socket raises the backlog.
    if (m_listenFd >= 0) ::listen(m_listenFd, 512);
  }
  ~LocalHttpServer() { stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  /// Starts accepting (call after the routes are added).
  void start() {
    m_thread = std::thread([this] { server.listen_after_bind(); });
    // stop() does nothing to a server that is not running yet, so wait until the accept loop is up.
    while (!server.is_running()) std::this_thread::yield();
  }
  void stop() {
    if (!m_thread.joinable()) return;
    stopping = true;
    server.stop();
    m_thread.join();
  }

  int port() const { return m_port; }
  std::string url(const std::string& path) const { return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path; }

  /// Sleeps up to `seconds` in small steps, returning early once the server stops (for stalling handlers).
  void stall(double seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  std::unique_ptr<httplib::Server> m_owned;

 public:
  httplib::Server& server;
  std::atomic<bool> stopping{false};

 private:
  std::string m_scheme = "http";
  int m_port = 0;
  int m_listenFd = -1;
  std::thread m_thread;
};

/// A TCP socket listening on 127.0.0.1 at a port the kernel picks (written to `port`).
inline int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 16);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

/// Answers every connection with a 200 header announcing `announced` bytes, sends `sent` of them and then resets
/// the connection (RST, through SO_LINGER 0).
class ResettingServer {
 public:
  ResettingServer(size_t announced, size_t sent) : m_announced(announced), m_sent(sent) {
    m_fd = listenOnLoopback(m_port);
    m_thread = std::thread([this] { serve(); });
  }
  ~ResettingServer() {
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  void serve() {
    while (!m_stop) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept(m_fd, nullptr, nullptr);
      if (c < 0) continue;
      char buf[4096];
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(m_announced) + "\r\n\r\n" + std::string(m_sent, 'x');
      ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      linger l{1, 0};
      ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      ::close(c);
    }
  }

  size_t m_announced, m_sent;
  int m_fd = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

/// Object storage that never answers: it listens on 127.0.0.1 and never accepts, so a connection is made (the
/// kernel completes it) and the request is sent, but no byte ever comes back.
class SilentServer {
 public:
  SilentServer() { m_fd = listenOnLoopback(m_port); }
  ~SilentServer() { ::close(m_fd); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  int m_fd = -1;
  int m_port = 0;
};

}  // namespace inkway_test
