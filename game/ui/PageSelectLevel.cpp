#include "game/ui/PageSelectLevel.h"

#include <algorithm>
#include <string>

#include "game/ads/AdMgr.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/DialogStyle.h"
#include "game/ui/LevelItem.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/ScrollPageTool.h"
#include "game/ui/UIGrid.h"
#include "host/core/log.h"
#include "host/core/node.h"
#include "host/ui/controls.h"
#include "host/ui/graphic.h"
#include "host/ui/layout.h"
#include "host/ui/scroll_area.h"

namespace {
void closePage() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageSelectLevel);
}
}  // namespace

PageSelectLevel::PageSelectLevel() { AddAction("Close", closePage); }

void PageSelectLevel::PageInit() {
  if (host::Node* dots = m_page_point.get()) {
    pointGrid = dots->getComponent<UIGrid>();
    pointLayout = dots->getComponent<host::ui::HorizontalLayout>();
  }
  if (host::ui::ScrollArea* scroll = m_scroll.get()) scrollPageTool = scroll->node()->getComponent<ScrollPageTool>();
  host::Weak<PageSelectLevel> self(this);
  if (host::ui::Button* bg = m_bg.get()) bg->onClick.add(closePage);
  if (ScrollPageTool* pager = scrollPageTool.get())
    pager->renderCell = [self](host::Node* cell, int index) {
      if (PageSelectLevel* page = self.get()) page->RenderCell(cell, index);
    };
  if (UIGrid* dots = pointGrid.get())
    dots->refershItemFun = [self](host::Node* dot, int index) {
      if (PageSelectLevel* page = self.get()) page->RefershPointItemFun(dot, index);
    };
  InitLv();
  host::Weak<ScrollPageTool> pager = scrollPageTool;
  if (host::ui::Button* left = m_leftArray.get())
    left->onClick.add([pager] {
      if (ScrollPageTool* p = pager.get()) p->ToRight();
    });
  if (host::ui::Button* right = m_rightArray.get())
    right->onClick.add([pager] {
      if (ScrollPageTool* p = pager.get()) p->ToLeft();
    });
}

int PageSelectLevel::PageCount() const {
  if (lvCount <= 0 || cellPageCount <= 0) return 0;
  return (lvCount + cellPageCount - 1) / cellPageCount;
}

void PageSelectLevel::InitLv() {
  lvCount = ConstantDataMgr::MaxLeave;
  if (cellPageCount <= 0) {
    host::logError("PageSelectLevel: cellPageCount is " + std::to_string(cellPageCount) + "; it must be above 0");
    cellPageCount = 8;
  }
  const int pages = PageCount();
  UIGrid* dots = pointGrid.get();
  if (dots) dots->SetCount(pages);
  if (host::ui::HorizontalLayout* layout = pointLayout.get()) layout->layoutNow();
  if (ScrollPageTool* pager = scrollPageTool.get()) pager->SetCount(pages);
  if (dots) dots->SetCount(pages);
}

void PageSelectLevel::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  host::ui::Image* win = m_win.get();
  host::ui::Button* bg = m_bg.get();
  DialogStyle::PopIn(win ? win->node() : nullptr, bg ? bg->node() : nullptr);
  ToCurPage();
}

int PageSelectLevel::PageOfLevel(int lv) const {
  const int pages = PageCount();
  if (pages == 0) return -1;
  // A save from a build with more levels can be past the last page; level 0 or less belongs to the first.
  const int page = lv <= 0 ? 0 : (lv + cellPageCount - 1) / cellPageCount - 1;
  return std::clamp(page, 0, pages - 1);
}

void PageSelectLevel::ToCurPage() {
  const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  const int page = PageOfLevel(player ? player->curLvId : 1);
  if (ScrollPageTool* pager = scrollPageTool.get(); pager && page >= 0) pager->ScrollTo(page);
}

void PageSelectLevel::RenderCell(host::Node* cell, int index) {
  auto* levels = cell->getComponent<SelectLevelItem>();
  if (!levels) {
    levels = cell->addComponent<SelectLevelItem>();
    levels->Init();
  }
  const int start = index * cellPageCount;
  levels->SetData(start, std::clamp(lvCount - start, 0, cellPageCount));
  if (UIGrid* dots = pointGrid.get()) dots->Refersh();
}

void PageSelectLevel::RefershPointItemFun(host::Node* dot, int index) {
  const ScrollPageTool* pager = scrollPageTool.get();
  if (dot->childCount() > 0) dot->child(0)->setActive(pager && index == pager->GetCurIndex());
}

void PageSelectLevel::EnterLv(int lv) {
  // A level the table lists but the packs do not hold says so instead of starting.
  if (GameMgr* flow = GameMgr::Instance(); flow && flow->CheckLevel(lv)) flow->GameStart({}, lv);
}

void PageSelectLevel::EnterVideo(int lv) {
  host::Weak<PageSelectLevel> self(this);
  AdMgr::instance().ShowRewardAd(
      [self, lv](bool ok) {
        PageSelectLevel* page = self.get();
        if (!ok || !page) return;
        page->ToCurPage();
        page->EnterLv(lv);
      },
      nullptr, VideoADType::UnLockLevel);
}
