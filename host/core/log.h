#pragma once
// The host's log: one line per message on standard error (and optionally a file),
// with a global on/off switch and a capture that tests use to read what was logged.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace host {

enum class LogLevel { Debug, Info, Warning, Error };

/// The longest message written to a log line, in bytes; the rest is cut and counted.
inline constexpr size_t kMaxLogMessageBytes = 4096;
/// One line of the log as standard error and the log file show it: the level's tag, the message with its control
/// characters (line feeds, ESC, NUL...) and text-direction overrides written as escapes, so no message can forge or
/// hide a line, cut at kMaxLogMessageBytes; and a line feed.
std::string logLine(LogLevel level, std::string_view message);

/// Writes one message. Messages are kept verbatim (no prefix is added to the text itself; a line shows it through
/// logLine, escaped and cut;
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

/// While alive, records every message (or, made with ThisThread, those logged on the thread that made it: a run
/// among others on threads of one process). Captures nest; each sees every message logged in its lifetime.
class LogCapture {
 public:
  enum class Scope { AllThreads, ThisThread };
  explicit LogCapture(Scope scope = Scope::AllThreads);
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
  std::optional<std::thread::id> m_thread;  // set: only that thread's messages
};

}  // namespace host
