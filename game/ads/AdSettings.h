#pragma once
// The ad package's settings, read from the built-in settings asset "Main_Settings" (a JSON text):
//
//   {"advertisingSettings": {
//      "network": "None",                      which network shows ads: "None", "GroMore" or "HouseAds"
//      "autoLoadDefaultAds": true,             load the default interstitial and rewarded video at start and
//                                              again after each is shown
//      "routeGameAds": false,                  AdMgr's requests go to the package (PackageAdProvider) instead of
//                                              being granted at once
//      "groMore": {"appId": {"IosId": "", "AndroidId": ""}, "defaultBannerAdId": {...}, ...,
//                  "bannerAutoShow": false},
//      "houseAds": {"rewardedSeconds": 15, "fullScreenSeconds": 5, "openingSeconds": 3}}}
//
// A missing or unreadable asset is not an error: empty settings take its place (no network, every identifier
// empty). Identifiers are settings of a build; none is built into the game.
#include <memory>
#include <string>

#include "game/ads/AdTypes.h"
#include "host/core/context.h"

/// The mediation client's settings record.
class AdGroMoreSetting {
 public:
  const AdId& AppId() const { return mAppId; }
  void AppId(AdId v) { mAppId = std::move(v); }
  const AdId& DefaultBannerAdId() const { return mDefaultBannerAdId; }
  void DefaultBannerAdId(AdId v) { mDefaultBannerAdId = std::move(v); }
  const AdId& DefaultInterstitialAdId() const { return mDefaultInterstitialAdId; }
  void DefaultInterstitialAdId(AdId v) { mDefaultInterstitialAdId = std::move(v); }
  const AdId& DefaultRewardedAdId() const { return mDefaultRewardedAdId; }
  void DefaultRewardedAdId(AdId v) { mDefaultRewardedAdId = std::move(v); }
  const AdId& FullVideoAdId() const { return mFullVideoAdId; }
  void FullVideoAdId(AdId v) { mFullVideoAdId = std::move(v); }
  const AdId& OpeningAdId() const { return mOpeningAdId; }
  void OpeningAdId(AdId v) { mOpeningAdId = std::move(v); }
  bool BannerAutoShow() const { return mBannerAutoShow; }
  void BannerAutoShow(bool v) { mBannerAutoShow = v; }

 private:
  AdId mAppId;
  AdId mDefaultBannerAdId;
  AdId mDefaultInterstitialAdId;
  AdId mDefaultRewardedAdId;
  AdId mFullVideoAdId;
  AdId mOpeningAdId;
  bool mBannerAutoShow = false;
};

/// The house-ads network's settings: how long its videos run, in seconds of real time.
struct HouseAdsSetting {
  float rewardedSeconds = 15;
  float fullScreenSeconds = 5;
  float openingSeconds = 3;
};

/// The package's ad settings: the chosen network and every network's record.
struct AdSettings {
  AdNetwork network = AdNetwork::None;
  bool autoLoadDefaultAds = true;
  /// The game's own requests (AdMgr: tips, stamina, level unlocks) go to the package instead of being skipped.
  bool routeGameAds = false;
  AdGroMoreSetting groMore;
  HouseAdsSetting houseAds;
};

class Main_Settings {
 public:
  AdSettings advertisingSettings;

  /// The settings, read from the built-in asset "Main_Settings" on first use (empty settings when it is missing
  /// or damaged, with a log line saying why).
  static Main_Settings& Instance();
  static AdSettings& Advertising() { return Instance().advertisingSettings; }
  /// Parses a settings text; nullptr (and `error`) when it is not a settings object.
  static std::unique_ptr<Main_Settings> Parse(const std::string& text, std::string& error);
  /// Forgets the cached settings, so the next Instance() reads the asset again (tests, a tools page).
  static void Reload() { sInstance->reset(); }

 private:
  static inline host::PerEngine<std::unique_ptr<Main_Settings>> sInstance;
};
