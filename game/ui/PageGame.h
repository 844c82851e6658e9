#pragma once
// The in-game overlay: the level number, the stamina count, pause, restart, the tip button (a rewarded video that
// shows the level's guide path) and a pulsing hint that shows until the first stroke is drawn.
//
// The level controller opens it each time a level has been built; drawing closes the hint and switches the restart
// button off while a level is being reset.
#include "game/core/EventCallBack.h"
#include "game/ui/PageBase.h"
#include "host/core/object.h"
#include "host/tween/tween.h"

namespace host::ui {
class Button;
class Image;
class Text;
}  // namespace host::ui

class PageGame : public PageBase {
 public:
  host::Weak<host::ui::Button> m_pause;
  /// The current level number.
  host::Weak<host::ui::Text> m_lv_count;
  /// Stamina: "3/5", or "999" while stamina is unlimited.
  host::Weak<host::ui::Text> m_power_count;
  /// Get the tip.
  host::Weak<host::ui::Button> m_wanted;
  /// The pulsing hint, shown until the first stroke begins.
  host::Weak<host::ui::Image> m_tips;
  host::Weak<host::ui::Button> m_restart;
  /// The ink meter: the fill of its bar (the ink the stroke has used; full at the two-star mark, or at the level's
  /// ink budget), the mark on the bar where three stars end, and the stars the stroke still earns.
  host::Weak<host::ui::Image> m_ink;
  host::Weak<host::Node> m_ink_mark;
  host::Weak<host::Node> m_ink_stars;

  /// Hides the hint. Drawing calls it when a stroke begins.
  void closeTip();
  /// Makes the restart button take clicks or not.
  void SetRestartInteractable(bool on);

  void PageInit() override;
  void PageOpen(const PageParams& params) override;
  void AddListenner() override;
  void RemoveListenner() override;
  void onDestroyed() override;
  /// Moves the ink meter with the stroke being drawn.
  void update() override;

  /// The ink meter's reading for `ink` on a level of par `par` and budget `budget` (0: none): the bar's fill (0 to
  /// 1), where the three-star mark sits on it (0 to 1) and the stars the stroke earns so far.
  struct InkReading {
    float fill = 0;
    float threeStarMark = 0;
    int stars = 3;
  };
  static InkReading ReadInk(float ink, float par, float budget);

  /// Writes the stamina display into m_power_count.
  void Strengthchange();
  /// The level is in place: writes its number while the page is open.
  void onLeaveLoaded();
  /// Opens the pause page.
  void ToPause();
  /// A rewarded video for the level's tip; on success the tip stays earned ("Tips_" + level = "true") and shows.
  void ToWanted();
  /// Brakes the car, spends a stamina point (or opens the stamina page), rebuilds the level and releases the brake
  /// 1 s (real time) after the rebuild.
  void Restart();

  /// The stamina display as the pages write it: "999" while unlimited, else "now/max".
  static std::string StaminaText(bool unlimited, int now, int max);

 private:
  EventCallBack<> m_onLeaveLoadEnd;
  EventCallBack<> m_onStrength;
  host::tween::Sequence m_pulse;
};
