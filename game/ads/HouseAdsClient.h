#pragma once
// The game's own ad network: ads about the game, drawn by the game (HouseAdsView), always at hand once loaded.
// Loading takes no time and cannot fail; each show uses the loaded ad up, so the next needs a load (the package
// reloads by itself with autoLoadDefaultAds). Its events are raised from the overlay's buttons and countdowns, on
// the main thread.
#include <memory>

#include "game/ads/AdClient.h"
#include "game/ads/HouseAdsView.h"
#include "host/core/context.h"

class HouseAdsClient : public AdClient {
 public:
  static HouseAdsClient* Instance();
  static void ResetForTests();

  bool IsSdkAvail() const override { return true; }
  std::string NoSdkMessage() const override { return ""; }
  AdNetwork Network() const override { return AdNetwork::HouseAds; }
  bool IsBannerAdSupported() const override { return true; }
  bool IsInterstitialAdSupported() const override { return true; }
  bool IsRewardedAdSupported() const override { return true; }

  void InternalInit() override {}
  void InternalShowBannerAd(const AdPlacement& placement, BannerAdPosition position, BannerAdSize size) override;
  void InternalHideBannerAd(const AdPlacement& placement) override;
  void InternalDestroyBannerAd(const AdPlacement& placement) override;
  void InternalLoadInterstitialAd(const AdPlacement&) override { m_interstitialLoaded = true; }
  bool InternalIsInterstitialAdReady(const AdPlacement&) override { return m_interstitialLoaded && !showing(); }
  void InternalShowInterstitialAd(const AdPlacement& placement) override;
  void InternalLoadRewardedAd(const AdPlacement&) override { m_rewardedLoaded = true; }
  bool InternalIsRewardedAdReady(const AdPlacement&) override { return m_rewardedLoaded && !showing(); }
  void InternalShowRewardedAd(const AdPlacement& placement) override;
  void InternalLoadFullScreenAd() override { m_fullScreenLoaded = true; }
  bool InternalIsFullScreenAdReady() override { return m_fullScreenLoaded && !showing(); }
  bool InternalShowFullScreenAd() override;
  void InternalLoadOpeningAd() override { m_openingLoaded = true; }
  bool InternalShowOpeningAd() override;

  /// The overlays, made from the built-in template on first use and kept across scene loads; nullptr (logged)
  /// when the template is missing.
  HouseAdsView* View();
  /// The overlays if they have been made, without making them (for checks that must not change anything).
  HouseAdsView* ExistingView() const { return m_view.get(); }

 private:
  bool showing();
  bool m_interstitialLoaded = false, m_rewardedLoaded = false, m_fullScreenLoaded = false, m_openingLoaded = false;
  host::Weak<HouseAdsView> m_view;
  static inline host::PerEngine<std::unique_ptr<HouseAdsClient>> sInstance;
};
