#pragma once
// The stamina page: stamina for rewarded videos. One dialog, two panels:
//   infinite   watch infiniteEnergyVideo videos (each counted and kept in the save) for 24 hours of unlimited
//              stamina; "no" (m_btnno) switches to
//   addlayer   the refill: one video adds palyEnergyMax points at once (past the cap).
// Opened by the flow when a play is refused for lack of stamina and by the top bar's add button. Each opening starts
// on the unlimited offer.

#include "game/ui/PageBase.h"
#include "host/core/node.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
class Text;
}  // namespace host::ui

class PageStrength : public PageBase {
 public:
  /// The dialog body that pops in, and the dimmed backdrop under it.
  host::Weak<host::Node> m_bg;
  host::Weak<host::Node> m_mask;
  /// The unlimited-stamina panel.
  host::Weak<host::Node> infinite;
  /// "观看N次即可获得\n24小时内".
  host::Weak<host::ui::Text> watchvideotime;
  /// Videos watched so far: "1 / 3".
  host::Weak<host::ui::Text> lefttime;
  host::Weak<host::ui::Button> m_btnyes;
  host::Weak<host::ui::Button> m_btnno;
  /// The refill panel.
  host::Weak<host::Node> addlayer;
  /// "x5".
  host::Weak<host::ui::Text> addnum;
  host::Weak<host::ui::Button> m_btnadd;
  host::Weak<host::ui::Button> m_close;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;

  /// The texts and the watch button follow the stamina record.
  void reftext();
  /// A video towards unlimited stamina; the page closes once it is granted.
  void watchvideo();
  /// Switches to the refill panel (closes the page while stamina is unlimited).
  void showaddlayer();
  /// A refill video; on success palyEnergyMax points are added and the page closes.
  void clickAdd();
  void ClickClose();
};
