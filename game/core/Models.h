#pragma once
// Reading a record that may be absent: nothing for an empty text.
//
//   std::optional<ResponseData> r = Models::FromJson<ResponseData>(body);

#include <optional>
#include <string_view>

#include "game/core/SerializationHelper.h"

class Models {
 public:
  /// Nothing for an empty text, else the text read as T (throws SerializationError on bad text, like
  /// SerializationHelper::FromJson).
  template <class T>
  static std::optional<T> FromJson(std::string_view json) {
    if (json.empty()) return std::nullopt;
    return SerializationHelper::FromJson<T>(json);
  }
};
