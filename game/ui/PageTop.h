#pragma once
// The top stamina bar, a part page shown while the page on top asks for it (the home page, level selection). It
// shows the stamina ("3/5", "999/999" while unlimited) or, when limited stamina has run out, the time to the next
// point; its add button opens the stamina page.
//
// Each time the bar comes up while stamina is limited (not in an unlimited period), full or not, it offers the
// stamina page: at boot's end on the home page, on coming back home, and whenever a dialog over the home page closes
// (the page manager opens the bar again for the home page then). The stamina page's own closing does not bring it
// back.

#include "game/core/EventCallBack.h"
#include "game/ui/PageBase.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
class Text;
}  // namespace host::ui

class PageTop : public PageBase {
 public:
  host::Weak<host::ui::Text> m_power_text;
  /// The countdown to the next point; the page shows or hides its parent node.
  host::Weak<host::ui::Text> m_powerlefttime_text;
  host::Weak<host::ui::Button> m_power_add;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;
  void AddListenner() override;
  void RemoveListenner() override;
  void onDestroyed() override;

  /// Writes the stamina; shows the countdown instead of the count while limited stamina is at 0.
  void strengthchange();
  /// Copies the stamina manager's countdown text.
  void refershlefttime();
  /// Opens the stamina page.
  void AddPower();

 private:
  EventCallBack<> m_onStrength;
  EventCallBack<> m_onLeftTime;
};
