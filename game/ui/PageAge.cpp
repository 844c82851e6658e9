#include "game/ui/PageAge.h"

#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "host/ui/controls.h"

void PageAge::PageInit() {
  if (host::ui::Button* close = m_close.get()) {
    host::Weak<PageAge> self(this);
    close->onClick.add([self] {
      if (PageAge* page = self.get()) page->Close();
    });
  }
}

void PageAge::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  DialogStyle::PopIn(m_bg_rect.get());
}

void PageAge::Close() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageAge);
}
