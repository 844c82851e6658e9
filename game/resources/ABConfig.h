#pragma once
// One entry of the pack catalogue (UpdateData.json).

#include <cstdint>
#include <string>

#include "game/core/StoredFields.h"

struct ABConfig {
  /// The pack's name, the catalogue key.
  std::string abName;
  /// The pack file's path relative to the pack folder, locally and on the server.
  std::string path;
  /// CRC-32 of the pack file; a change means a new pack.
  uint32_t crc = 0;
  /// The pack's size in megabytes.
  float size = 0;

  bool operator==(const ABConfig&) const = default;

  static constexpr auto Fields = std::make_tuple(Stored("abName", &ABConfig::abName), Stored("path", &ABConfig::path),
                                                 Stored("crc", &ABConfig::crc), Stored("size", &ABConfig::size));
};
