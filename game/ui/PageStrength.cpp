#include "game/ui/PageStrength.h"

#include <string>

#include "game/ads/AdMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/telemetry/HTTP.h"
#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "game/ui/PlayLoop.h"
#include "host/core/log.h"
#include "host/tween/tween.h"
#include "host/ui/text.h"

namespace {
void setText(const host::Weak<host::ui::Text>& text, const std::string& value) {
  if (host::ui::Text* t = text.get()) t->setText(value);
}
void setActive(host::Node* n, bool on) {
  if (n) n->setActive(on);
}
int watched() {
  const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  return player ? player->strengthdata.infinitevideotime : 0;
}
void close() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageStrength);
}
}  // namespace

void PageStrength::PageInit() {
  OnClick(m_btnno, this, [this] { showaddlayer(); });
  OnClick(m_btnyes, this, [this] { watchvideo(); });
  OnClick(m_close, this, [this] { ClickClose(); });
  OnClick(m_btnadd, this, [this] { clickAdd(); });
  setText(watchvideotime, "观看" + std::to_string(ConstantDataMgr::infiniteEnergyVideo) + "次即可获得\n24小时内");
}

void PageStrength::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  HTTP::NormalActionLog(NormalActionType::OpenPageStrength, "");
  reftext();
  DialogStyle::PopIn(m_bg.get(), m_mask.get());
  setActive(infinite.get(), true);
  setActive(addlayer.get(), false);
}

void PageStrength::reftext() {
  const int n = ConstantDataMgr::infiniteEnergyVideo;
  if (PlayLoop::CurrentStamina().unlimited) {
    setText(lefttime, std::to_string(n) + " / " + std::to_string(n));
    if (host::ui::Button* yes = m_btnyes.get()) yes->node()->setActive(false);
    return;
  }
  setText(addnum, "x" + std::to_string(ConstantDataMgr::palyEnergyMax));
  setText(lefttime, std::to_string(watched()) + " / " + std::to_string(n));
  if (host::ui::Button* yes = m_btnyes.get()) yes->node()->setActive(true);
  if (host::ui::Button* no = m_btnno.get()) no->node()->setActive(true);
}

void PageStrength::watchvideo() {
  if (PlayLoop::CurrentStamina().unlimited) {
    host::logInfo("已经是无限体力了");
    return;
  }
  host::Weak<PageStrength> self(this);
  AdMgr::instance().ShowRewardAd(
      [self](bool ok) {
        PageStrength* page = self.get();
        if (!ok || !page) return;
        if (timeaxismanager* t = timeaxismanager::ins.get()) t->addinfinitvideotime(true);
        page->reftext();
        if (PlayLoop::CurrentStamina().unlimited) close();
      },
      [](int, const std::string&) {}, VideoADType::InfinitiStrengthVideo);
}

void PageStrength::showaddlayer() {
  if (host::Node* bg = m_bg.get()) {
    host::tween::killTweens(bg);
    bg->setLocalScale(host::Vec3(0));
    host::tween::scaleTo(bg, host::Vec3(1), DialogStyle::kPopInSeconds).setRealTime(true).exclusive();
  }
  if (PlayLoop::CurrentStamina().unlimited) {
    close();
    return;
  }
  setActive(infinite.get(), false);
  setActive(addlayer.get(), true);
}

void PageStrength::clickAdd() {
  host::Weak<PageStrength> self(this);
  AdMgr::instance().ShowRewardAd(
      [self](bool ok) {
        PageStrength* page = self.get();
        if (!ok || !page) return;
        if (timeaxismanager* t = timeaxismanager::ins.get()) t->changestrength(ConstantDataMgr::palyEnergyMax, true);
        page->reftext();
        close();
      },
      [](int, const std::string&) {}, VideoADType::BuyStrengthVideo);
}

void PageStrength::ClickClose() { close(); }
