#include "game/ui/PageLoading.h"

#include <algorithm>

#include "game/ads/AdMgr.h"
#include "game/flow/GameEnter.h"
#include "game/flow/GameMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageRealnameios.h"
#include "host/core/log.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"

PageLoading::PageLoading() {
  AddAction("ShiLing", [this] { ShiLing(); });
}

void PageLoading::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  ToLoad();
}

void PageLoading::ShowTips(const std::string& left, const std::string& right, const std::string& size, float val) {
  if (host::ui::Text* tips = m_loadTips.get()) tips->setText(left + "   " + size);
  if (host::ui::Text* detail = m_loadSize.get()) detail->setText(right);
  curVal = val;
}

void PageLoading::SetBar(float fill) {
  if (host::ui::Image* bar = m_bar.get()) bar->setFillAmount(fill);
}

void PageLoading::update() {
  if (!isOpen) return;
  host::ui::Image* bar = m_bar.get();
  float fill = bar ? bar->fillAmount() : curVal;
  if (fill < curVal) {
    fill = std::min(fill + addVal, 1.0f);
    SetBar(fill);
  }
  if (fill >= 1.0f && isCanOver) {
    isCanOver = false;
    LoadEnd();
  }
}

void PageLoading::ToLoad() {
  isCanOver = false;
  ShowTips("正在加载配置表...", "", "", 0);
  SetBar(0);
  GameEnter* boot = GameEnter::Instance();
  if (!boot) {
    host::logError("GameEnter不存在,无法启动");
    return;
  }
  host::Weak<PageLoading> self(this);
  boot->LoadingEnd([self] {
    if (PageLoading* page = self.get()) page->ShowShiming();
  });
}

void PageLoading::ShowShiming() {
  host::Weak<PageLoading> self(this);
  // At once when the constants table's realName is off or this device has passed before.
  PageRealnameios::Verify([self] {
    if (PageLoading* page = self.get()) page->StartUpdate();
  });
}

void PageLoading::StartUpdate() {
  SetBar(0);
  curVal = 0;
  AdMgr::instance().PreLoadAd();
  host::Weak<PageLoading> self(this);
  ABUpdateMgr::Instance()->CheckUpdate(
      [self] {
        if (PageLoading* page = self.get()) page->EnterGame();
      },
      this);
}

void PageLoading::EnterGame() {
  curLoadCount += 1;
  const float target = curLoadCount / loadCount;
  ShowTips("正在进入游戏...", "", "", target);
  host::Weak<PageLoading> self(this);
  // A menu scene that does not load asks to retry or quit (GameEnter::ToMenu); once it is in, the bar fills.
  GameEnter::ToMenu([self] {
    if (PageLoading* page = self.get()) {
      page->isCanOver = true;
      page->curLoadCount += 1;
      page->curVal = 1;
    }
  });
}

void PageLoading::LoadEnd() {
  MainGuiMgr* gui = MainGuiMgr::Ins();
  if (!gui) return;
  gui->CloseUI(UIType::PageLoading);
  gui->OpenUI(UIType::PageReady);
}

void PageLoading::ShiLing() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PageAge);
}
