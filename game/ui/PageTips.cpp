#include "game/ui/PageTips.h"

#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "game/ui/PlayLoop.h"

void PageTips::PageInit() {
  OnClick(m_close, this, [] {
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageTips);
  });
  OnClick(m_get, this, [] { PlayLoop::GetTip(); });
}

void PageTips::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  DialogStyle::PopIn(m_bg.get(), m_mask.get());
}
