#include "game/ads/HouseAdsClient.h"

#include "game/ads/AdSettings.h"
#include "host/content/library.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/node.h"

HouseAdsClient* HouseAdsClient::Instance() {
  if (!sInstance) sInstance = std::make_unique<HouseAdsClient>();
  return sInstance.get();
}

void HouseAdsClient::ResetForTests() {
  if (sInstance)
    if (HouseAdsView* v = sInstance.get()->m_view.get()) v->node()->destroy();
  sInstance->reset();
}

HouseAdsView* HouseAdsClient::View() {
  if (HouseAdsView* v = m_view.get(); v && !v->destroyRequested()) return v;
  auto t = host::content::resources().findTemplate("UI/HouseAds");
  host::Node* root = t ? t->instantiate() : nullptr;
  HouseAdsView* v = root ? root->getComponent<HouseAdsView>() : nullptr;
  if (!v) {
    host::logError("The house ads cannot show: the built-in template UI/HouseAds is missing or has no HouseAdsView");
    if (root) root->destroy();
    return nullptr;
  }
  host::engine().markPersistent(root);
  m_view = v;
  return v;
}

bool HouseAdsClient::showing() {
  HouseAdsView* v = m_view.get();
  return v && v->AnyOpen();
}

void HouseAdsClient::InternalShowBannerAd(const AdPlacement&, BannerAdPosition position, BannerAdSize) {
  if (HouseAdsView* v = View()) v->ShowBanner(position);
}

void HouseAdsClient::InternalHideBannerAd(const AdPlacement&) {
  if (HouseAdsView* v = m_view.get()) v->HideBanner();
}

void HouseAdsClient::InternalDestroyBannerAd(const AdPlacement&) {
  if (HouseAdsView* v = m_view.get()) v->HideBanner();
}

void HouseAdsClient::InternalShowInterstitialAd(const AdPlacement& placement) {
  if (!InternalIsInterstitialAdReady(placement)) return;
  HouseAdsView* v = View();
  if (!v) {
    // Whoever waits for the end (the game paused, its music off) must hear it, or it waits for ever.
    InterstitialAdCompleted.Raise(AdNetwork::HouseAds, placement);
    return;
  }
  m_interstitialLoaded = false;
  v->Open(HouseAdKind::Interstitial, 0,
          [this, placement](bool) { InterstitialAdCompleted.Raise(AdNetwork::HouseAds, placement); });
}

void HouseAdsClient::InternalShowRewardedAd(const AdPlacement& placement) {
  if (!InternalIsRewardedAdReady(placement)) return;
  HouseAdsView* v = View();
  if (!v) {
    RewardedAdSkipped.Raise(AdNetwork::HouseAds, placement);  // no reward, and nobody left waiting
    return;
  }
  m_rewardedLoaded = false;
  v->Open(HouseAdKind::Rewarded, Main_Settings::Advertising().houseAds.rewardedSeconds,
          [this, placement](bool finished) {
            if (finished)
              RewardedAdCompleted.Raise(AdNetwork::HouseAds, placement);
            else
              RewardedAdSkipped.Raise(AdNetwork::HouseAds, placement);
          });
}

bool HouseAdsClient::InternalShowFullScreenAd() {
  if (!InternalIsFullScreenAdReady()) return false;
  HouseAdsView* v = View();
  if (!v) return false;
  m_fullScreenLoaded = false;
  v->Open(HouseAdKind::FullScreen, Main_Settings::Advertising().houseAds.fullScreenSeconds,
          [this](bool) { FullScreenAdCompleted.Raise(AdNetwork::HouseAds, AdPlacement::Default()); });
  return true;
}

bool HouseAdsClient::InternalShowOpeningAd() {
  if (!m_openingLoaded || showing()) return false;
  HouseAdsView* v = View();
  if (!v) return false;
  m_openingLoaded = false;
  v->Open(HouseAdKind::Opening, Main_Settings::Advertising().houseAds.openingSeconds,
          [this](bool) { OpeningAdCompleted.Raise(AdNetwork::HouseAds, AdPlacement::Default()); });
  return true;
}
