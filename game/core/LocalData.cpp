#include "game/core/LocalData.h"

#include "host/core/engine.h"
#include "host/io/prefs.h"

std::string LocalData::GetLocalDataKey(const std::string& key) {
  return (host::Engine::current() ? kPlayPrefix : kToolPrefix) + key;
}

void LocalData::SetPreference(const std::string& key, const std::string& value) {
  host::io::prefs().setString(key, value);
}

std::string LocalData::GetPreference(const std::string& key) { return host::io::prefs().getString(key); }
