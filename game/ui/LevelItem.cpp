#include "game/ui/LevelItem.h"

#include <string>

#include "game/flow/PlayerDataMgr.h"
#include "game/level/LevelTheme.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageSelectLevel.h"
#include "game/ui/UIGrid.h"
#include "host/core/node.h"
#include "host/ui/controls.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"

namespace {

// The level-selection page as the page manager has it now (none once it has been evicted).
PageSelectLevel* selectionPage() {
  MainGuiMgr* gui = MainGuiMgr::Ins();
  return gui ? dynamic_cast<PageSelectLevel*>(gui->GetPageByName(UIType::PageSelectLevel)) : nullptr;
}

void setShown(const host::Weak<host::Node>& n, bool on) {
  if (host::Node* node = n.get()) node->setActive(on);
}

}  // namespace

void LevelItem::Init() {
  m_inited = true;
  host::Node* self = node();
  m_lock_bg = self->findDeep("m_lock_bg");
  m_cur_bg = self->findDeep("m_cur_bg");
  m_video = self->findDeep("m_video");
  m_stars = self->findDeep("m_stars");
  if (host::Node* count = self->findDeep("m_lv_count")) m_lv_count = count->getComponent<host::ui::Text>();
  host::Weak<LevelItem> weak(this);
  auto bind = [weak](host::Node* on, bool video) {
    host::ui::Button* button = on ? on->getComponent<host::ui::Button>() : nullptr;
    if (!button) return;
    button->onClick.add([weak, video] {
      LevelItem* item = weak.get();
      PageSelectLevel* page = selectionPage();
      if (!item || !page) return;
      if (video)
        page->EnterVideo(item->lvIndex);
      else
        page->EnterLv(item->lvIndex);
    });
  };
  bind(m_video.get(), true);
  bind(m_cur_bg.get(), false);
  bind(self, false);
}

void LevelItem::SetData(int lv) {
  lvIndex = lv;
  node()->setName("Level" + std::to_string(lv));  // scripts and tests find a level by its number
  if (host::ui::Text* text = m_lv_count.get()) text->setText(std::to_string(lv));
  // The tile takes its ten's look, so the page shows where each part of the journey starts.
  if (host::Node* face = node()->find("face"))
    if (auto* image = face->getComponent<host::ui::Image>()) image->setColor(level::ThemeFor(lv).tile);
  const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  const int progress = player ? player->allLevel : 1;
  setShown(m_lock_bg, lv > progress);
  setShown(m_cur_bg, lv == progress);
  setShown(m_video, lv == progress + 1);
  const int stars = lv <= progress ? PlayerDataMgr::Instance()->GetStars(lv) : 0;
  setShown(m_stars, stars > 0);
  if (host::Node* row = m_stars.get())
    for (size_t i = 0; i < row->childCount(); ++i)
      if (auto* icon = row->child(i)->getComponent<host::ui::Text>())
        icon->setColor(static_cast<int>(i) < stars ? host::Color{1, 0.83f, 0.25f, 1} : host::Color{1, 1, 1, 0.35f});
}

void SelectLevelItem::Init() {
  uIGrid = node()->getComponent<UIGrid>();
  if (UIGrid* grid = uIGrid.get()) {
    host::Weak<SelectLevelItem> weak(this);
    grid->refershItemFun = [weak](host::Node* cell, int index) {
      if (SelectLevelItem* page = weak.get()) page->RefershItemFun(cell, index);
    };
  }
}

void SelectLevelItem::SetData(int startIndex, int count) {
  levelIds.clear();
  for (int i = 0; i < count; ++i) levelIds.push_back(startIndex + 1 + i);
  if (UIGrid* grid = uIGrid.get()) grid->SetCount(count);
}

void SelectLevelItem::RefershItemFun(host::Node* cell, int index) {
  if (index < 0 || index >= static_cast<int>(levelIds.size())) return;
  auto* item = cell->getComponent<LevelItem>();
  if (!item) item = cell->addComponent<LevelItem>();
  if (!item->inited()) item->Init();
  item->SetData(levelIds[static_cast<size_t>(index)]);
}
