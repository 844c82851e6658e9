#pragma once
// Texts with numbered holes, as the build settings write remote paths ("{0}/{1}_{2}/") and the game writes some of
// its messages ("需要下载{0}M热更文件,是否下载?").
//
//   FillPlaceholders("gmvrt_kiln/{0}_{1}_{2}/", {"inkwayg", "android", "1.0.1"})  //
//   "gmvrt_kiln/inkwayg_android_1.0.1/"

#include <initializer_list>
#include <string>
#include <string_view>

/// Every "{i}" in `pattern` replaced by the i-th value, in one pass (a value that itself holds "{1}" stays as it is);
/// holes without a value stay as they are.
inline std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '{') {
      size_t end = i + 1;
      size_t index = 0;
      while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9' && end - i < 4)
        index = index * 10 + static_cast<size_t>(pattern[end++] - '0');
      if (end > i + 1 && end < pattern.size() && pattern[end] == '}' && index < values.size()) {
        out += *(values.begin() + index);
        i = end + 1;
        continue;
      }
    }
    out += pattern[i++];
  }
  return out;
}
