#pragma once
// The client for the ad-mediation service. Its SDK is not on this platform, so the client says so (IsSdkAvail is
// false) and the package treats the network as missing: every load does nothing, nothing is ever ready, every show
// does nothing. The operations are here so that an SDK can be connected behind them.
#include <functional>
#include <memory>
#include <string>

#include "game/ads/AdClient.h"
#include "game/ads/AdSettings.h"
#include "host/core/context.h"

class AdGroMoreClientlmpl : public AdClient {
 public:
  static constexpr const char* NO_SDK_MESSAGE = "SDK missing. GorMore";

  /// The client's settings; nothing in the game sets them.
  AdGroMoreSetting mAdSettings;

  static inline host::PerEngine<bool> interstitialAdLoadSuccess = false;
  static inline host::PerEngine<bool> rewardVideoAdLoadSuccess = false;
  static inline host::PerEngine<bool> fullVideoAdLoadSuccess = false;
  static inline host::PerEngine<bool> splashAdLoadSuccess = false;

  /// The single client, made on first use.
  static AdGroMoreClientlmpl* CreateClient();

  bool IsSdkAvail() const override { return false; }
  std::string NoSdkMessage() const override { return NO_SDK_MESSAGE; }
  AdNetwork Network() const override { return AdNetwork::GroMore; }
  bool IsBannerAdSupported() const override { return true; }
  bool IsInterstitialAdSupported() const override { return true; }
  bool IsRewardedAdSupported() const override { return true; }

  void InternalInit() override {}
  void InternalShowBannerAd(const AdPlacement&, BannerAdPosition, BannerAdSize) override {}
  void InternalHideBannerAd(const AdPlacement&) override {}
  void InternalDestroyBannerAd(const AdPlacement&) override {}
  /// Readies the two load callbacks and requests nothing.
  void InternalLoadInterstitialAd(const AdPlacement& placement) override;
  bool InternalIsInterstitialAdReady(const AdPlacement&) override { return false; }
  void InternalShowInterstitialAd(const AdPlacement&) override {}
  /// Logs the request and requests nothing.
  void InternalLoadRewardedAd(const AdPlacement& placement) override;
  bool InternalIsRewardedAdReady(const AdPlacement&) override { return false; }
  void InternalShowRewardedAd(const AdPlacement&) override {}
  bool InternalShowFullScreenAd() override { return ShowFullscreenAd(); }
  bool InternalShowOpeningAd() override { return ShowSplashAd(); }

  // ---- the service's own calls: without its SDK none does anything or calls its callbacks ----
  void LoadBannerAd() {}
  void DestroyBannerAd() {}
  void LoadInterstitalAd(bool useExpress2IfCanForGDT, std::function<void()> succ, std::function<void()> fail);
  void LoadRewardAd(const std::string& unitID, bool getExpress, std::function<void()> success,
                    std::function<void()> fail);
  void LoadFullscreen(std::function<void()> succ, std::function<void()> fail);
  void LoadExpressSplashAd() {}
  void SetSplashUserData() {}
  bool ShowFullscreenAd() { return false; }
  bool ShowSplashAd() { return false; }

  /// The interstitial load callbacks (made once and reused): success sets interstitialAdLoadSuccess, failure
  /// clears it.
  const std::function<void()>& InterstitialLoadSucceeded() const { return mInterstitialLoaded; }
  const std::function<void()>& InterstitialLoadFailed() const { return mInterstitialFailed; }

 private:
  static inline host::PerEngine<std::unique_ptr<AdGroMoreClientlmpl>> sInstance;
  std::function<void()> mInterstitialLoaded, mInterstitialFailed;
};
