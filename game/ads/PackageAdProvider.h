#pragma once
// Lets AdMgr's requests go to the ad package (and so to its chosen network, such as the house ads) instead of being
// skipped. The game attaches it only when the ad settings ask for it ("routeGameAds": true in Main_Settings); by
// default AdMgr keeps its Skip switch and play never waits for an ad.
//
//   rewarded video   completed: succ(true); skipped: succ(false); none ready: fail(1001, "暂无广告")
//   full-screen      closed: succ(true); none could show: fail()
//   interstitial     closed: succ(); none ready: fail()
//   splash           closed: succ(); none could show: fail()
//   loads            the package loads, then succ()
#include <memory>

#include "game/ads/AdInterface.h"

class PackageAdProvider : public AdInterface {
 public:
  /// Attaches a provider to AdMgr and turns its switch to Enable when the settings route the game's ads; answers
  /// whether it did.
  static bool AttachIfChosen();

  void ShowRewardAd(AdFlagAction succ, AdErrorAction fail, VideoADType adtype) override;
  void LoadRewardAd(AdAction succ, AdAction fail) override;
  void PreLoadAd() override;
  void LoadNormalFullscreenAd(AdAction succ, AdAction fail) override;
  void ShowFullscreenAd(AdFlagAction succ, AdAction fail) override;
  void LoadInterstitalAd(AdAction succ, AdAction fail) override;
  void ShowInterstitalAd(AdAction succ, AdAction fail) override;
  void LoadNormalSplashAd(AdAction succ, AdAction fail) override;
  void ShowSplashAd(AdAction succ, AdAction fail) override;
  void LoadBannerAd(AdAction succ, AdAction fail, bool autoShow) override;
  void ShowBanner(int index) override;
  void DestroyBannerAd() override;
};
