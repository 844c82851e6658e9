#pragma once
// One level on the level-selection page, and one page of them.
//
// A level item shows its number and one of four states, from the player's progress level P (the highest level
// reached) and its own level L:
//
//   L < P       played            no overlay
//   L = P       progress level    the highlight m_cur_bg (a button: play it)
//   L = P + 1   next level        the lock m_lock_bg with the video button m_video above it (watch, then play it)
//   L > P + 1   locked            the lock m_lock_bg
//
// A level won shows the best stars won on it (from the save) under its number; the tile has the colour of its
// ten's look (game/level/LevelTheme.h).
//
// The item's own button plays its level; the lock overlay carries a button of its own that does nothing, so a tap
// on a locked level stops there and never reaches the item's button.

#include <cstdint>
#include <vector>

#include "game/ui/ItemBase.h"
#include "host/core/object.h"

namespace host::ui {
class Text;
}
class UIGrid;

class LevelItem : public ItemBase {
 public:
  /// The lock overlay.
  host::Weak<host::Node> m_lock_bg;
  /// The highlight of the progress level (with a button).
  host::Weak<host::Node> m_cur_bg;
  /// The level number.
  host::Weak<host::ui::Text> m_lv_count;
  /// Watch a video to play this level (with a button).
  host::Weak<host::Node> m_video;
  /// The best stars won on the level: three icons (children Star0 to Star2), gold as won, shown once it is won.
  host::Weak<host::Node> m_stars;
  /// The level shown.
  int32_t lvIndex = 1;

  /// Finds the parts among the children by name ("m_lock_bg", "m_cur_bg", "m_lv_count", "m_video", "m_stars") and
  /// binds the
  /// video button to PageSelectLevel.EnterVideo(lvIndex), the highlight's and the item's own button to EnterLv.
  void Init() override;
  /// Shows level `lv`: its number and its state; the item's node is named "Level" + lv.
  void SetData(int lv);
  bool inited() const { return m_inited; }

 private:
  bool m_inited = false;
};

/// One page of the level-selection pager: a UIGrid of level items on the same node.
class SelectLevelItem : public ItemBase {
 public:
  /// The grid of this page's level items (on the same node).
  host::Weak<UIGrid> uIGrid;
  /// The level numbers shown on this page, in order.
  std::vector<int32_t> levelIds;

  /// Takes the node's UIGrid and makes RefershItemFun its item callback.
  void Init() override;
  /// Shows levels startIndex + 1 to startIndex + count.
  void SetData(int startIndex, int count);
  /// Gives the item a LevelItem (made and initialised on first use) and shows the index-th level of levelIds.
  void RefershItemFun(host::Node* cell, int index);
};
