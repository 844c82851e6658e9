#include "game/ads/PackageAdProvider.h"

#include <memory>

#include "game/ads/AdMgr.h"
#include "game/ads/AdPackage.h"
#include "game/ads/AdSettings.h"

namespace {

using Handler = AdEvent::Callback;

// Listens to one or two package events until the first of them comes, then lets go of both and answers.
struct Once : std::enable_shared_from_this<Once> {
  AdEvent* a = nullptr;
  AdEvent* b = nullptr;
  Handler ha, hb;
  void listen(AdEvent& first, std::function<void()> onFirst, AdEvent* second = nullptr,
              std::function<void()> onSecond = nullptr) {
    auto self = shared_from_this();
    a = &first;
    ha = first += [self, onFirst](AdNetwork, AdPlacement) {
      self->drop();
      if (onFirst) onFirst();
    };
    if (second) {
      b = second;
      hb = *second += [self, onSecond](AdNetwork, AdPlacement) {
        self->drop();
        if (onSecond) onSecond();
      };
    }
  }
  void drop() {
    if (a) *a -= ha;
    if (b) *b -= hb;
    a = b = nullptr;
    // The handlers hold this object: letting go of them ends it (the call in progress runs from the event's copy).
    ha = {};
    hb = {};
  }
};

}  // namespace

bool PackageAdProvider::AttachIfChosen() {
  if (!Main_Settings::Advertising().routeGameAds) return false;
  AdMgr& mgr = AdMgr::instance();
  mgr.adInterface = std::make_shared<PackageAdProvider>();
  mgr.aDSate = ADSate::Enable;
  AdPackage::Initialize();
  return true;
}

void PackageAdProvider::ShowRewardAd(AdFlagAction succ, AdErrorAction fail, VideoADType) {
  if (!AdPackage::IsRewardedAdReady()) {
    if (fail) fail(1001, "暂无广告");
    return;
  }
  std::make_shared<Once>()->listen(
      AdPackage::RewardedAdCompleted,
      [succ] {
        if (succ) succ(true);
      },
      &*AdPackage::RewardedAdSkipped,
      [succ] {
        if (succ) succ(false);
      });
  AdPackage::ShowRewardedAd();
}

void PackageAdProvider::LoadRewardAd(AdAction succ, AdAction) {
  AdPackage::LoadRewardedAd();
  if (succ) succ();
}

void PackageAdProvider::PreLoadAd() {
  AdPackage::LoadInterstitialAd(true);
  AdPackage::LoadRewardedAd(true);
}

void PackageAdProvider::LoadNormalFullscreenAd(AdAction succ, AdAction) {
  AdPackage::LoadFullScreenAd();
  if (succ) succ();
}

void PackageAdProvider::ShowFullscreenAd(AdFlagAction succ, AdAction fail) {
  if (!AdPackage::IsFullScreenAdReady()) AdPackage::LoadFullScreenAd();
  auto once = std::make_shared<Once>();
  once->listen(AdPackage::FullScreenAdCompleted, [succ] {
    if (succ) succ(true);
  });
  if (!AdPackage::ShowFullScreenAd()) {
    once->drop();
    if (fail) fail();
  }
}

void PackageAdProvider::LoadInterstitalAd(AdAction succ, AdAction) {
  AdPackage::LoadInterstitialAd();
  if (succ) succ();
}

void PackageAdProvider::ShowInterstitalAd(AdAction succ, AdAction fail) {
  if (!AdPackage::IsInterstitialAdReady()) {
    if (fail) fail();
    return;
  }
  std::make_shared<Once>()->listen(AdPackage::InterstitialAdCompleted, succ);
  AdPackage::ShowInterstitialAd();
}

void PackageAdProvider::LoadNormalSplashAd(AdAction succ, AdAction) {
  AdPackage::LoadOpeningAd();
  if (succ) succ();
}

void PackageAdProvider::ShowSplashAd(AdAction succ, AdAction fail) {
  AdPackage::LoadOpeningAd();
  auto once = std::make_shared<Once>();
  once->listen(AdPackage::OpeningAdCompleted, succ);
  if (!AdPackage::ShowOpeningAd()) {
    once->drop();
    if (fail) fail();
  }
}

void PackageAdProvider::LoadBannerAd(AdAction succ, AdAction, bool autoShow) {
  if (autoShow) AdPackage::ShowBannerAd(BannerAdPosition::Bottom);
  if (succ) succ();
}

void PackageAdProvider::ShowBanner(int) { AdPackage::ShowBannerAd(BannerAdPosition::Bottom); }

void PackageAdProvider::DestroyBannerAd() { AdPackage::DestroyBannerAd(); }
