#include "game/ui/UIType.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 16> kNames = {
    "PageAge",         "PageGame",        "PageGameOver", "PageLoading",  "PagePause",    "PageReady",
    "PageRealnameios", "PageSelectLevel", "PageSetting",  "PageStrength", "PageTestList", "PageTips",
    "PageTools",       "PageTop",         "PageWanted",   "PageWebView",
};
// A page added to UIType takes its name here, at the same place.
static_assert(kNames.size() == static_cast<size_t>(kLastPage) + 1, "UIType and kNames differ");
}  // namespace

std::string ToString(UIType type) {
  const auto i = static_cast<size_t>(type);
  return i < kNames.size() ? std::string(kNames[i]) : std::to_string(static_cast<int>(type));
}

std::optional<UIType> UITypeFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<UIType>(i);
  return std::nullopt;
}
