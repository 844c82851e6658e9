#include "game/ui/PageTools.h"

#include <string>

#include "game/ads/AdMgr.h"
#include "game/ads/AdPackage.h"
#include "game/ads/AdSettings.h"
#include "game/ads/PackageAdProvider.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "host/core/log.h"
#include "host/ui/text.h"

namespace {
void showNetwork(const host::Weak<host::ui::Text>& label) {
  if (host::ui::Text* t = label.get()) t->setText(std::string("广告网络: ") + AdNetworkName(AdPackage::Network()));
}
}  // namespace

void PageTools::PageInit() {
  OnClick(m_rewardAd, this, [] {
    AdMgr::instance().ShowRewardAd(
        [](bool done) { host::logInfo(std::string("-->视频播放完成:") + (done ? "True" : "False")); },
        [](int, const std::string&) { host::logInfo("视频播放失败!"); }, VideoADType::EndForceAD);
  });
  OnClick(m_fullAD, this, [] {
    AdMgr::instance().ShowFullscreenAd(
        [](bool done) { host::logInfo(std::string("-->全屏视频播放完成:") + (done ? "True" : "False")); },
        [] { host::logInfo("全屏视频播放失败!"); });
  });
  OnClick(m_banner, this, [] { AdMgr::instance().ShowBanner(1); });
  OnClick(m_banner_close, this, [] { AdMgr::instance().DestroyBannerAd(); });
  OnClick(m_insertad, this, [] { AdMgr::instance().ShowInterstitalAd(nullptr, nullptr); });
  OnClick(m_shanAd, this, [] { AdMgr::instance().ShowSplashAd(nullptr, nullptr); });
  OnClick(m_list_test, this, [] {
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PageTestList);
  });
  OnClick(m_close, this, [] {
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageTools);
  });
  OnClick(m_network, this, [this] { ClickNetwork(); });
}

void PageTools::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  showNetwork(m_networkName);
}

AdNetwork PageTools::NextNetwork(AdNetwork current) {
  switch (current) {
    case AdNetwork::None:
      return AdNetwork::HouseAds;
    case AdNetwork::HouseAds:
      return AdNetwork::GroMore;
    case AdNetwork::GroMore:
      return AdNetwork::None;
  }
  return AdNetwork::None;
}

void PageTools::ClickNetwork() {
  const AdNetwork next = NextNetwork(AdPackage::Network());
  AdPackage::SetNetwork(next);
  AdSettings& ads = Main_Settings::Advertising();
  ads.network = next;
  ads.routeGameAds = next != AdNetwork::None;
  if (!PackageAdProvider::AttachIfChosen()) {
    AdMgr& mgr = AdMgr::instance();
    mgr.adInterface.reset();
    mgr.aDSate = ADSate::Skip;
  }
  host::logInfo(std::string("广告网络: ") + AdNetworkName(next));
  showNetwork(m_networkName);
}
