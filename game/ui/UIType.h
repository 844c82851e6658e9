#pragma once
// The page identifiers. Each name is also the page's class, its node and its template ("UI/" + name).

#include <optional>
#include <string>
#include <string_view>

enum class UIType {
  PageAge = 0,
  PageGame = 1,
  PageGameOver = 2,
  PageLoading = 3,
  PagePause = 4,
  PageReady = 5,
  PageRealnameios = 6,
  PageSelectLevel = 7,
  PageSetting = 8,
  PageStrength = 9,
  PageTestList = 10,
  PageTips = 11,
  PageTools = 12,
  PageTop = 13,
  PageWanted = 14,
  PageWebView = 15,
};
/// The last value: a new page goes after it, becomes kLastPage and takes its name in UIType.cpp's table.
constexpr UIType kLastPage = UIType::PageWebView;

/// The type's name ("PageWanted"); the number as text for a value outside the list.
std::string ToString(UIType type);
/// The type of a page name, or nothing for a name that is not a page.
std::optional<UIType> UITypeFromName(std::string_view name);
