#include "host/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

namespace host {
namespace {
struct LogState {
  // Lines may come from worker threads too (the activity's UI thread): one line is written whole at a time.
  std::mutex mutex;
  bool enabled = true;
  bool toStderr = true;
  std::unique_ptr<std::ofstream> file;
  std::vector<LogCapture*> captures;
};
LogState& state() {
  static LogState s;
  return s;
}
const char* tag(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "[D] ";
    case LogLevel::Info:
      return "[I] ";
    case LogLevel::Warning:
      return "[W] ";
    case LogLevel::Error:
      return "[E] ";
  }
  return "";
}
}  // namespace

void logMessage(LogLevel level, std::string_view message) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.enabled) return;
  for (LogCapture* c : s.captures) c->m_entries.push_back({level, std::string(message)});
  if (s.toStderr) {
    std::string line = tag(level);
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  if (s.file) {
    *s.file << tag(level) << message << '\n';
    s.file->flush();
  }
}

void setLogEnabled(bool enabled) { state().enabled = enabled; }
bool logEnabled() { return state().enabled; }
void setLogToStderr(bool on) { state().toStderr = on; }

void setLogFile(const std::string& path) {
  LogState& s = state();
  s.file.reset();
  if (!path.empty()) s.file = std::make_unique<std::ofstream>(path, std::ios::app);
}

LogCapture::LogCapture() { state().captures.push_back(this); }
LogCapture::~LogCapture() {
  auto& c = state().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }
int LogCapture::count(std::string_view text) const {
  return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                        [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; }));
}

}  // namespace host
