#pragma once
// The tip offer: a dialog that pops in and offers the level's guide path for a rewarded video. The in-game tip
// button goes straight to the video; this page is there for the level controller, the result page and drawing,
// which close it or ask whether it is open (no stroke starts while it is).

#include "game/ui/PageBase.h"
#include "host/core/node.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
class Text;
}  // namespace host::ui

class PageTips : public PageBase {
 public:
  /// The dialog body that pops in, and the dimmed backdrop under it.
  host::Weak<host::Node> m_bg;
  host::Weak<host::Node> m_mask;
  /// The offer's text, set in the template.
  host::Weak<host::ui::Text> m_tips;
  host::Weak<host::ui::Button> m_close;
  /// Watch a video for the tip.
  host::Weak<host::ui::Button> m_get;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;
};
