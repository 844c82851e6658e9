#pragma once
// The UI's component kind tags (Component::kindTags): walks run every frame (layout, hit tests, painting) find
// rectangles, canvases, clips, layout groups and graphics by these bits instead of dynamic_cast.

#include <cstdint>

namespace host::ui {

inline constexpr uint32_t kKindRect = 1u << 0;
inline constexpr uint32_t kKindCanvas = 1u << 1;
inline constexpr uint32_t kKindClip = 1u << 2;
inline constexpr uint32_t kKindLayoutGroup = 1u << 3;
inline constexpr uint32_t kKindGraphic = 1u << 4;

}  // namespace host::ui
