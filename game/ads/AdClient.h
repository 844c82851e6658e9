#pragma once
// The base of every network client of the ad package. The package calls the Internal operations only after
// checking that the client's SDK is there (IsSdkAvail) and that the client is initialised; a client raises its
// completion events on the main thread.
#include <map>
#include <string>

#include "game/ads/AdTypes.h"

class AdClient {
 public:
  virtual ~AdClient() = default;

  // ---- completion events ----
  AdEvent InterstitialAdCompleted;
  AdEvent RewardedAdCompleted;
  AdEvent RewardedAdSkipped;
  AdEvent FullScreenAdCompleted;
  AdEvent OpeningAdCompleted;

  // ---- what the network is and can do ----
  virtual bool IsSdkAvail() const = 0;
  /// What to log when the SDK is missing.
  virtual std::string NoSdkMessage() const = 0;
  virtual AdNetwork Network() const = 0;
  virtual bool IsBannerAdSupported() const = 0;
  virtual bool IsInterstitialAdSupported() const = 0;
  virtual bool IsRewardedAdSupported() const = 0;
  /// Placements with their own units beyond "Default" (nullptr: none).
  virtual const std::map<std::string, AdId>* CustomInterstitialAdsDict() const { return nullptr; }
  virtual const std::map<std::string, AdId>* CustomRewardedAdsDict() const { return nullptr; }
  bool IsInitialized() const { return mIsInitialized; }

  /// Initialises the client once.
  void Init() {
    if (mIsInitialized) return;
    InternalInit();
    mIsInitialized = true;
  }

  // ---- the network's own operations ----
  virtual void InternalInit() = 0;
  virtual void InternalShowBannerAd(const AdPlacement& placement, BannerAdPosition position, BannerAdSize size) = 0;
  virtual void InternalHideBannerAd(const AdPlacement& placement) = 0;
  virtual void InternalDestroyBannerAd(const AdPlacement& placement) = 0;
  virtual void InternalLoadInterstitialAd(const AdPlacement& placement) = 0;
  virtual bool InternalIsInterstitialAdReady(const AdPlacement& placement) = 0;
  virtual void InternalShowInterstitialAd(const AdPlacement& placement) = 0;
  virtual void InternalLoadRewardedAd(const AdPlacement& placement) = 0;
  virtual bool InternalIsRewardedAdReady(const AdPlacement& placement) = 0;
  virtual void InternalShowRewardedAd(const AdPlacement& placement) = 0;
  // Full-screen videos and opening ads: networks without them leave these as they are.
  virtual void InternalLoadFullScreenAd() {}
  virtual bool InternalIsFullScreenAdReady() { return false; }
  /// True when an ad is shown.
  virtual bool InternalShowFullScreenAd() { return false; }
  virtual void InternalLoadOpeningAd() {}
  virtual bool InternalShowOpeningAd() { return false; }

 protected:
  bool mIsInitialized = false;
};
