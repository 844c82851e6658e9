#include "host/io/prefs.h"

#include "host/core/context.h"
#include "host/core/json.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>

#include "host/core/clock.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"

namespace host::io {
namespace {

// The shortest decimal text that reads back as the same float, as a double, so prefs.json shows 0.1 and not
// 0.10000000149011612.
double shortestDouble(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return value;
  double d = value;
  std::from_chars(buf, end, d);
  return d;
}

}  // namespace

Prefs::Prefs(std::string path) : m_path(std::move(path)) { load(); }

Prefs::~Prefs() {
  if (m_dirty) save();
}

void Prefs::load() {
  m_values.clear();
  if (!fileExists(m_path)) return;
  std::string error;
  std::optional<std::string> text = readFile(m_path, &error, kMaxFileBytes);
  nlohmann::json doc;
  if (text) doc = host::json::parse(*text);
  if (!text || !doc.is_object()) {
    const std::string aside = m_path + ".bad-" + std::to_string(fileTimeNow());
    renameFile(m_path, aside);
    logError("preferences file " + m_path + " is " + (text ? "not a JSON object" : "unreadable (" + error + ")") +
             "; kept aside as " + aside + ", starting with empty preferences");
    return;
  }
  for (const auto& [key, value] : doc.items()) {
    if (value.is_number_integer()) {
      const auto wide = value.get<int64_t>();
      if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) continue;
      if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
        m_values[key] = static_cast<int>(wide);
      else
        logWarning("preference " + key + " holds an integer out of range; ignored");
    } else if (value.is_number_float()) {
      m_values[key] = static_cast<float>(value.get<double>());
    } else if (value.is_string()) {
      m_values[key] = value.get<std::string>();
    } else {
      logWarning("preference " + key + " is not an integer, float or text; ignored");
    }
  }
}

int Prefs::getInt(const std::string& key, int defaultValue) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float Prefs::getFloat(const std::string& key, float defaultValue) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string Prefs::getString(const std::string& key, const std::string& defaultValue) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

void Prefs::setInt(const std::string& key, int value) {
  m_values[key] = value;
  changed();
}

void Prefs::setFloat(const std::string& key, float value) {
  m_values[key] = value;
  changed();
}

void Prefs::setString(const std::string& key, const std::string& value) {
  m_values[key] = value;
  changed();
}

bool Prefs::has(const std::string& key) const { return m_values.count(key) != 0; }

void Prefs::deleteKey(const std::string& key) {
  if (m_values.erase(key)) changed();
}

void Prefs::deleteAll() {
  if (m_values.empty()) return;
  m_values.clear();
  changed();
}

void Prefs::changed() { m_dirty = true; }

bool Prefs::save() {
  if (!m_dirty) return true;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : m_values) {
    if (const int* i = std::get_if<int>(&value))
      doc[key] = *i;
    else if (const float* f = std::get_if<float>(&value))
      doc[key] = shortestDouble(*f);
    else
      doc[key] = std::get<std::string>(value);
  }
  std::string error;
  // Invalid UTF-8 in a text is replaced rather than refusing the whole file.
  const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!writeFile(m_path, text, &error)) {
    if (!m_failing) logError("cannot save preferences: " + error);
    m_failing = true;
    return false;
  }
  m_failing = false;
  m_dirty = false;
  return true;
}

namespace {
host::PerEngine<std::unique_ptr<Prefs>> g_prefs;  // the run's preferences, opened on first use
}  // namespace

void PrefsFlush::flush() {
  Prefs* p = m_prefs ? m_prefs : g_prefs.get();
  if (p && p->pending()) p->save();
}

Prefs& prefs() {
  const std::string path = dataDir() + "/prefs.json";
  std::unique_ptr<Prefs>& open = *g_prefs;
  if (!open || open->path() != path) {
    open.reset();  // writes what the old directory's preferences still had pending
    open = std::make_unique<Prefs>(path);
  }
  return *open;
}

}  // namespace host::io
