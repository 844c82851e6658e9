#pragma once
// The scenes the game flow opens by type; an enumerator's name is the scene's name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class SceneType : int32_t { GameStart = 0, GameScene = 1 };

/// The scene name of a type ("GameScene").
std::string SceneTypeName(SceneType type);
/// The type of a name or number, or nothing.
std::optional<SceneType> ParseSceneType(std::string_view text);
