#pragma once
// The four looks of the game, one for every ten levels, so that a player sees the journey go on: a spring meadow,
// a sandy desert, a snowfield and a night. A look colours the sky (the camera's background and the sky behind the
// hills), the hills and the grass on the level's ground, the earth of the ground and the clouds (the desert has
// none), and the level tiles of the level-selection page. Levels past the fortieth start the round again.

#include "host/core/math.h"

namespace host {
class Node;
}

namespace level {

struct Theme {
  const char* name;
  host::Color sky;    // the sky and the camera's background
  host::Color grass;  // the hills and the grass strips on ground tops
  host::Color earth;  // the ground's body
  host::Color cloud;
  bool clouds;       // whether clouds show
  host::Color tile;  // the level tiles of the level-selection page
};

/// Levels a look lasts.
constexpr int kLevelsPerTheme = 10;
constexpr int kThemeCount = 4;

/// The look of level `lv` (1 to 10 the first, 11 to 20 the second, ...).
int ThemeIndex(int lv);
const Theme& ThemeFor(int lv);

/// Dresses the gaming scene (camera background, the "Scenery" root's sky, hills and clouds) and the built level
/// `built` (its earth and grass) in level `lv`'s look.
void ApplyTheme(int lv, host::Node* built);

}  // namespace level
