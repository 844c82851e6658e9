#pragma once
#include <cstdint>

/// The decorations GetRichStr puts around a text.
enum class StrOperatType : int32_t {
  None = 0,
  Square1 = 1,
  Square2 = 2,
  Red = 3,
  Yellow = 4,
  BabyBlue = 5,
  Orange = 6,
  Size = 7,
  Italic = 8,
  Bold = 9,
  Green = 10,
};
