#include "game/ui/PageTestList.h"

#include <string>

#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "game/ui/ScrollDataItem.h"
#include "game/ui/ScrollView.h"
#include "host/core/node.h"
#include "host/ui/controls.h"
#include "host/ui/text.h"

void PageTestList::PageInit() {
  OnClick(m_close, this, [] {
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageTestList);
  });
  ScrollView* list = scrollView.get();
  if (!list) return;
  list->renderCall = [](host::Node* cell, int index) {
    auto* item = cell->getComponent<ItemTestItem>();
    if (host::ui::Text* text = item ? item->text.get() : nullptr) text->setText(std::to_string(index));
  };
  list->SetData(kItemCount);
}
