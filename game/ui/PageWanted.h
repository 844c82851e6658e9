#pragma once
// The message box: a title, a message and two buttons. Other parts of the game open it with
//
//   MainGuiMgr::Ins()->OpenUI(UIType::PageWanted, {},
//       {std::string("提示"), std::string("网络问题,请检查网络!"), CallBack(retry), CallBack(quit)});
//
// Parameters: [0] title, [1] message, [2] callback of OK, [3] callback of Cancel; either callback may be absent.
// Both buttons close the box after running their callback. OK is bound here; the template binds Cancel
// (a PageAction with the action "Cancel" on m_cancel).

#include "game/ui/PageBase.h"
#include "host/core/node.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
class Text;
}  // namespace host::ui

class PageWanted : public PageBase {
 public:
  PageWanted();

  CallBack okFun;
  CallBack cancelFun;
  host::Weak<host::ui::Text> m_title;
  host::Weak<host::ui::Text> m_tips;
  host::Weak<host::ui::Button> m_ok;
  host::Weak<host::ui::Button> m_cancel;
  /// The panel that pops in, and the dimmed backdrop under it.
  host::Weak<host::Node> m_bg;
  host::Weak<host::Node> m_mask;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;
  /// Runs okFun when given, then closes the box (unless okFun opened it again: a new question stays open).
  void Ok();
  /// Runs cancelFun when given, then closes the box (the same rule).
  void Cancel();

 private:
  void Answer(CallBack answer);
  /// Counts the box's openings: an answer that opened it again is told by it.
  int m_openings = 0;
};
