#pragma once
// One configuration table to load: its name (also its file name without extension), the reader of its owner, and
// the document loaded last.
#include <functional>
#include <string>

#include "host/core/json.h"

class ConfigTableData {
 public:
  using Reader = std::function<void(const nlohmann::json&)>;

  ConfigTableData(std::string tName, Reader action) : tName(std::move(tName)), action(std::move(action)) {}

  std::string tName;
  Reader action;
  nlohmann::json data;

  /// Hands `data` to the owner's reader, when there is one.
  void DoLoad() {
    if (action) action(data);
  }
};
