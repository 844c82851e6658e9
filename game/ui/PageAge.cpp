#include "game/ui/PageAge.h"

#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "host/ui/controls.h"

void PageAge::PageInit() {
  OnClick(m_close, this, [this] { Close(); });
}

void PageAge::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  DialogStyle::PopIn(m_bg_rect.get());
}

void PageAge::Close() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageAge);
}
