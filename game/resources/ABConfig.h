#pragma once
// One entry of the pack catalogue (UpdateData.json).

#include <cstdint>
#include <string>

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
};
