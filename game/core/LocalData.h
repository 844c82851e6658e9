#pragma once
// Typed values kept as JSON text in the preferences, optionally enciphered with DESEncoder.
//
//   LocalData::SaveData("bestTime", 12.5f, /*isEncry=*/true);
//   float best = LocalData::GetData<float>("bestTime", true);
//
// Keys are prefixed by mode: "Play_" while the game runs (an engine exists), "Tool_" when a tool outside the game
// uses it, so data of the two never mixes. Values are written to <data dir>/prefs.json at the end of the frame.

#include <optional>
#include <stdexcept>
#include <string>

#include "game/core/DESEncoder.h"
#include "game/core/SerializationHelper.h"

class LocalData {
 public:
  /// The prefix of keys written while the game runs, and the one of tools outside it.
  static constexpr const char* kPlayPrefix = "Play_";
  static constexpr const char* kToolPrefix = "Tool_";

  /// Stores the JSON text of `data` (empty text when `data` is absent), enciphered when `isEncry`.
  template <class T>
  static void SaveData(const std::string& key, const T& data, bool isEncry = false) {
    std::string text = ToText(data);
    if (isEncry) text = DESEncoder::Encrypt(text);
    SetPreference(GetLocalDataKey(key), text);
  }

  /// Reads the value under `key`: `defaultValue` (or T's default) when nothing is stored; otherwise the stored text,
  /// deciphered when `isEncry`, read as T (an empty text reads as T's default). Throws SerializationError when the
  /// stored text does not read as T, deciphering failures included.
  template <class T>
  static T GetData(const std::string& key, bool isEncry = false, T defaultValue = T{}) {
    std::string text = GetPreference(GetLocalDataKey(key));
    if (text.empty()) return defaultValue;
    if (isEncry) text = DESEncoder::Decrypt(text);
    return FromText<T>(text, key);
  }

  /// The prefixed key, by the host's play mode.
  static std::string GetLocalDataKey(const std::string& key);

 private:
  static void SetPreference(const std::string& key, const std::string& value);
  static std::string GetPreference(const std::string& key);

  template <class T>
  static std::string ToText(const T& data) {
    return SerializationHelper::ToJson(data);
  }

  template <class T>
  static T FromText(const std::string& text, const std::string& key) {
    T out{};
    if (text.empty()) return out;
    try {
      serialization_detail::Read(serialization_detail::Parse(text), out, {}, key);
    } catch (const SerializationError& e) {
      throw SerializationError("local data " + key + " cannot be read: " + e.what());
    }
    return out;
  }
};
