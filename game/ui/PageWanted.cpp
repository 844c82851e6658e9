#include "game/ui/PageWanted.h"

#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "host/ui/controls.h"
#include "host/ui/text.h"

PageWanted::PageWanted() {
  AddAction("Ok", [this] { Ok(); });
  AddAction("Cancel", [this] { Cancel(); });
}

void PageWanted::PageInit() {
  if (host::ui::Button* ok = m_ok.get()) {
    host::Weak<PageWanted> self(this);
    ok->onClick.add([self] {
      if (PageWanted* page = self.get()) page->Ok();
    });
  }
}

void PageWanted::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  if (host::ui::Text* title = m_title.get()) title->setText(ParamAt<std::string>(params, 0));
  if (host::ui::Text* tips = m_tips.get()) tips->setText(ParamAt<std::string>(params, 1));
  okFun = ParamAt<CallBack>(params, 2);
  cancelFun = ParamAt<CallBack>(params, 3);
  DialogStyle::PopIn(m_bg.get(), m_mask.get());
}

void PageWanted::Ok() {
  const CallBack fn = okFun;  // a callback that opens the box again replaces okFun while it runs
  if (fn) fn();
  if (MainGuiMgr* mgr = MainGuiMgr::Ins()) mgr->CloseUI(UIType::PageWanted);
}

void PageWanted::Cancel() {
  const CallBack fn = cancelFun;
  if (fn) fn();
  if (MainGuiMgr* mgr = MainGuiMgr::Ins()) mgr->CloseUI(UIType::PageWanted);
}
