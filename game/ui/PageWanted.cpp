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
  ++m_openings;
}

void PageWanted::Ok() { Answer(okFun); }

void PageWanted::Cancel() { Answer(cancelFun); }

void PageWanted::Answer(CallBack answer) {
  // The answer may open the box again at once (a retry that fails again): that box is a new question, which stays
  // until the player answers it. Only the box that was answered closes.
  const int opening = m_openings;
  if (answer) answer();
  MainGuiMgr* mgr = MainGuiMgr::Ins();
  if (!mgr || m_openings != opening || mgr->HasInOpen(UIType::PageWanted)) return;
  mgr->CloseUI(UIType::PageWanted);
}
