#pragma once
// The host's log: one line per message on standard error (and optionally a file),
// with a global on/off switch and a capture that tests use to read what was logged.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Debug, Info, Warning, Error };

/// Writes one message. Messages are written verbatim (no prefix is added to the text itself;
/// the level is shown only in the file/stderr line as "[I] ", "[W] ", "[E] ", "[D] ").
void logMessage(LogLevel level, std::string_view message);
inline void logDebug(std::string_view m) { logMessage(LogLevel::Debug, m); }
inline void logInfo(std::string_view m) { logMessage(LogLevel::Info, m); }
inline void logWarning(std::string_view m) { logMessage(LogLevel::Warning, m); }
inline void logError(std::string_view m) { logMessage(LogLevel::Error, m); }

/// Global switch: when off, nothing is written or captured.
void setLogEnabled(bool enabled);
bool logEnabled();

/// Also append every line to this file ("" stops writing to a file).
void setLogFile(const std::string& path);

/// Silences standard error (tests that expect errors keep their output short); captures still see everything.
void setLogToStderr(bool on);

struct LogEntry {
  LogLevel level;
  std::string message;
};

/// While alive, records every message. Captures nest; each sees every message logged in its lifetime.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return m_entries; }
  /// True when some message contains `text`.
  bool contains(std::string_view text) const;
  /// Number of messages that contain `text`.
  int count(std::string_view text) const;
  void clear() { m_entries.clear(); }

 private:
  friend void logMessage(LogLevel, std::string_view);
  std::vector<LogEntry> m_entries;
};

}  // namespace host
