#include "game/ads/AdGroMoreClientlmpl.h"

#include "host/core/log.h"

AdGroMoreClientlmpl* AdGroMoreClientlmpl::CreateClient() {
  if (!sInstance) sInstance = std::make_unique<AdGroMoreClientlmpl>();
  return sInstance.get();
}

void AdGroMoreClientlmpl::InternalLoadInterstitialAd(const AdPlacement&) {
  if (!mInterstitialLoaded) mInterstitialLoaded = [] { interstitialAdLoadSuccess = true; };
  if (!mInterstitialFailed) mInterstitialFailed = [] { interstitialAdLoadSuccess = false; };
}

void AdGroMoreClientlmpl::InternalLoadRewardedAd(const AdPlacement& placement) {
  host::logInfo("GroMore " + placement.name + " ...Load NormalReward Vertical");
}

void AdGroMoreClientlmpl::LoadInterstitalAd(bool, std::function<void()>, std::function<void()>) {}
void AdGroMoreClientlmpl::LoadRewardAd(const std::string&, bool, std::function<void()>, std::function<void()>) {}
void AdGroMoreClientlmpl::LoadFullscreen(std::function<void()>, std::function<void()>) {}
