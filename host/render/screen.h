#pragma once
// The screen the game sees: the window's drawable size in pixels, or the --screen size when headless
// (750 × 1334, the game's reference portrait screen, by default).

#include <string>

#include "host/core/math.h"
#include "host/core/reference_screen.h"

namespace host::render {

class Screen {
 public:
  /// Width in pixels.
  static int width();
  /// Height in pixels.
  static int height();
  static Vec2 size() { return Vec2(width(), height()); }
  /// Width / height.
  static float aspect() { return height() > 0 ? float(width()) / float(height()) : 1.0f; }
  /// Set by the window each frame (its drawable size) and by the app for headless runs. Non-positive sizes are
  /// ignored.
  static void setSize(int width, int height);
};

/// Screen::size(), as a free function.
inline Vec2 screenSize() { return Screen::size(); }

/// Parses "WxH" (e.g. "1080x2340") into positive pixel sizes; false when malformed.
bool parseScreenSize(const std::string& text, int& width, int& height);

}  // namespace host::render
