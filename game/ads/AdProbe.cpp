#include "game/ads/AdProbe.h"

#include "game/ads/AdDisplayer.h"
#include "game/ads/AdPackage.h"
#include "game/ads/AdSettings.h"
#include "host/core/log.h"

void AdProbe::Arm() {
  AdDisplayer::CompleteRewardedAdToRecoverLostGame += [] { host::logInfo("ad probe: recovered"); };
  AdDisplayer::CompleteRewardedAdToEarnReward += [] { host::logInfo("ad probe: earned"); };
  AdDisplayer::SkipRewardedAd += [] { host::logInfo("ad probe: skipped"); };
  AdDisplayer::ActOnFullScreenAdCompltet += [] { host::logInfo("ad probe: full-screen done"); };
  AdDisplayer::ActOnOpeningAdComplete += [] { host::logInfo("ad probe: opening done"); };
}

void AdProbe::start() {
  if (auto n = AdNetworkFromName(network))
    AdPackage::SetNetwork(*n);
  else
    host::logError("AdProbe: no ad network \"" + network + "\"");
  if (videoSeconds > 0) {
    Main_Settings::Advertising().houseAds.rewardedSeconds = videoSeconds;
    Main_Settings::Advertising().houseAds.fullScreenSeconds = videoSeconds;
  }
  Arm();
}
