#pragma once
// The age-rating notice: a panel that pops in, closed by its button. The loading and home pages open it:
//
//   MainGuiMgr::Ins()->OpenUI(UIType::PageAge);

#include "game/ui/PageBase.h"
#include "host/core/node.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
}

class PageAge : public PageBase {
 public:
  host::Weak<host::ui::Button> m_close;
  /// The panel that pops in (from scale 0 to 1 in 0.5 seconds, quintic ease-out).
  host::Weak<host::Node> m_bg_rect;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;
  void Close();
};
