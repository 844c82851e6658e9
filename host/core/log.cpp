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

std::string logLine(LogLevel level, std::string_view message) {
  std::string line = tag(level);
  const size_t shown = std::min(message.size(), kMaxLogMessageBytes);
  line.reserve(line.size() + shown + 32);
  static const char* hex = "0123456789abcdef";
  for (size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(message[i]);
    // U+202A..U+202E and U+2066..U+2069 turn the text around on a terminal: shown as their code points.
    if (c == 0xe2 && i + 2 < shown && static_cast<unsigned char>(message[i + 1]) == 0x80 &&
        static_cast<unsigned char>(message[i + 2]) >= 0xaa && static_cast<unsigned char>(message[i + 2]) <= 0xae) {
      line += "\\u202";
      line.push_back(hex[static_cast<unsigned char>(message[i + 2]) - 0xa0]);
      i += 2;
    } else if (c == 0xe2 && i + 2 < shown && static_cast<unsigned char>(message[i + 1]) == 0x81 &&
               static_cast<unsigned char>(message[i + 2]) >= 0xa6 && static_cast<unsigned char>(message[i + 2]) <= 0xa9) {
      line += "\\u206";
      line.push_back(hex[static_cast<unsigned char>(message[i + 2]) - 0xa0]);
      i += 2;
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      line += "\\x";
      line.push_back(hex[c >> 4]);
      line.push_back(hex[c & 15]);
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (shown < message.size()) line += "... (" + std::to_string(message.size() - shown) + " more bytes)";
  line.push_back('\n');
  return line;
}

void logMessage(LogLevel level, std::string_view message) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.enabled) return;
  for (LogCapture* c : s.captures)
    if (!c->m_thread || *c->m_thread == std::this_thread::get_id()) c->m_entries.push_back({level, std::string(message)});
  if (!s.toStderr && !s.file) return;
  const std::string line = logLine(level, message);
  if (s.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
  if (s.file) {
    *s.file << line;
    s.file->flush();
  }
}

void setLogEnabled(bool enabled) {
  std::lock_guard lock(state().mutex);
  state().enabled = enabled;
}
bool logEnabled() {
  std::lock_guard lock(state().mutex);
  return state().enabled;
}
void setLogToStderr(bool on) {
  std::lock_guard lock(state().mutex);
  state().toStderr = on;
}

void setLogFile(const std::string& path) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.file.reset();
  if (!path.empty()) s.file = std::make_unique<std::ofstream>(path, std::ios::app);
}

LogCapture::LogCapture(Scope scope) {
  if (scope == Scope::ThisThread) m_thread = std::this_thread::get_id();
  std::lock_guard lock(state().mutex);
  state().captures.push_back(this);
}
LogCapture::~LogCapture() {
  std::lock_guard lock(state().mutex);
  auto& c = state().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }
int LogCapture::count(std::string_view text) const {
  return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                        [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; }));
}

}  // namespace host
