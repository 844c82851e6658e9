#pragma once
// The target platform of a build.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class Plat : int32_t { Win = 0, IOS = 1, Android = 2, douyin = 3 };

/// The enumerator's name ("Android").
std::string PlatName(Plat plat);
/// The platform of a name ("Android") or number ("2"), or nothing.
std::optional<Plat> ParsePlat(std::string_view text);
/// The object-storage and local pack folder of a platform: "iOS", "Android", "douyin"; "" for Win.
std::string PlatFolder(Plat plat);
