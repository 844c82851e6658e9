#pragma once
// Preferences: small typed values (integers, floats, texts) kept by key in <data dir>/prefs.json.
//
//   host::io::prefs().setInt("ISVIBRATE", 1);      // flushed at the end of this frame
//   int on = host::io::prefs().getInt("ISVIBRATE", 1);
//   host::io::prefs().save();                      // or written at once
//
// A change is never left waiting for a clean exit: the application adds a PrefsFlush to the engine, which writes the
// pending changes in the end-of-frame step (frame step 10) of the frame in which they were made, and when the engine
// goes. Without one, changes are written by save() or when the Prefs goes away.
// Every write replaces prefs.json atomically (host::io::writeFile). The file is one JSON object: integers as JSON
// integers, floats as JSON numbers with a fraction or exponent, texts as JSON strings. A prefs.json that is not such
// an object is kept aside as "prefs.json.bad-<file time>", logged, and the preferences start empty.
//
// A key holds one kind of value: reading it as another kind gives the default, as for an absent key. Setting a key
// replaces its value and kind.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "host/core/engine.h"

namespace host::io {

class Prefs {
 public:
  /// The largest preferences file read, in bytes; a larger one is kept aside as damaged.
  static constexpr uint64_t kMaxFileBytes = uint64_t(1) << 20;
  /// Preferences kept in the file `path` (read now when it exists).
  explicit Prefs(std::string path);
  /// Writes pending changes.
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  const std::string& path() const { return m_path; }

  int getInt(const std::string& key, int defaultValue = 0) const;
  float getFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string getString(const std::string& key, const std::string& defaultValue = "") const;
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);

  /// True when `key` holds a value of any kind.
  bool has(const std::string& key) const;
  /// Removes one key (nothing happens when it is absent).
  void deleteKey(const std::string& key);
  /// Removes every key.
  void deleteAll();

  /// Writes every value now when something changed since the last write. Returns false (and logs why) when the
  /// file cannot be written; the changes then stay pending and the next flush tries again.
  bool save();
  /// True when there are changes not yet written.
  bool pending() const { return m_dirty; }

 private:
  using Value = std::variant<int, float, std::string>;
  void load();
  void changed();

  std::string m_path;
  std::map<std::string, Value> m_values;
  bool m_dirty = false;
  bool m_failing = false;  // the last write failed (logged once until a write succeeds)
};

/// The game's preferences, kept in <dataDir()>/prefs.json. When the data directory changes, pending changes are
/// written to the old file and the preferences of the new directory are read.
Prefs& prefs();

/// The frame-loop system that writes pending preference changes in frame step 10 and when its engine goes: those of
/// the game's prefs() (when they are open), or of one Prefs of its own.
class PrefsFlush final : public System {
 public:
  PrefsFlush() = default;
  explicit PrefsFlush(Prefs& prefs) : m_prefs(&prefs) {}
  ~PrefsFlush() override { flush(); }
  void onEndOfFrame() override { flush(); }

 private:
  void flush();
  Prefs* m_prefs = nullptr;  // nullptr: the game's prefs()
};

}  // namespace host::io
