#pragma once
// What the loopback dev servers (inkway-logd, inkway-docs) share: timestamps for their records, the port file a
// test waits for, and serving until SIGINT or SIGTERM.

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace devserver {

/// UTC with milliseconds: 2026-01-31T12:00:00.123Z.
inline std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const int ms =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

/// Set by SIGINT or SIGTERM once stopOnSignals() has run (the handler does nothing else): serve() then stops the
/// server, and late answers stop waiting, so the server ends at once.
inline std::atomic<bool> g_stopping{false};

/// Installs the handlers that set g_stopping; call it before announcing the port, so a test's stop is never lost.
inline void stopOnSignals() {
  struct sigaction sa {};
  sa.sa_handler = [](int) { g_stopping = true; };
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

/// Writes the port to `path` (when not empty) in one rename, so a reader never sees half a number.
inline void writePortFile(const std::string& path, int port) {
  if (path.empty()) return;
  const std::string tmp = path + ".tmp";
  std::ofstream(tmp) << port << '\n';
  std::rename(tmp.c_str(), path.c_str());
}

/// Serves on a server already bound until g_stopping is set; true when it listened and stopped cleanly.
inline bool serve(httplib::Server& server) {
  std::thread watcher([&server] {
    while (!g_stopping) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.stop();
  });
  const bool listened = server.listen_after_bind();
  g_stopping = true;
  watcher.join();
  return listened;
}

}  // namespace devserver
