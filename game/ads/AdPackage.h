#pragma once
// The multi-network ad package behind one class-level facade: banners, interstitials, rewarded videos, full-screen
// videos and opening ads, shown by the network that the settings choose (Main_Settings, "network"), with completion
// events that carry the network and the placement.
//
//   AdPackage::Initialize();                         // settings, clients, the first loads
//   if (AdPackage::IsRewardedAdReady()) AdPackage::ShowRewardedAd();
//   AdPackage::RewardedAdCompleted += [](AdNetwork, AdPlacement) { ... };
//
// A network whose SDK is missing on this platform counts as no network: nothing loads, nothing is ready, nothing
// shows, and the client's message is logged once. With no network chosen (the built-in settings) the package does
// nothing at all, so play never waits for an ad.
#include <map>

#include "game/ads/AdClient.h"
#include "game/ads/AdTypes.h"
#include "host/core/context.h"

class AdPackage {
 public:
  static inline host::PerEngine<AdEvent> InterstitialAdCompleted;
  static inline host::PerEngine<AdEvent> RewardedAdCompleted;
  static inline host::PerEngine<AdEvent> RewardedAdSkipped;
  static inline host::PerEngine<AdEvent> FullScreenAdCompleted;
  static inline host::PerEngine<AdEvent> OpeningAdCompleted;

  /// Reads the settings, initialises the clients and, with autoLoadDefaultAds, loads the default interstitial
  /// and rewarded video. Runs once; every other call does it first when it has not run.
  static void Initialize();
  static bool IsInitialized() { return sInitialized; }
  /// Chooses the network that shows ads from now on (the settings choose it at start).
  static void SetNetwork(AdNetwork network);
  static AdNetwork Network();
  /// The client of `network` (nullptr for None or a network without a client).
  static AdClient* ClientOf(AdNetwork network);
  /// Adds a client for its network, or takes the place of the package's own client of that network. The client
  /// must outlive the package's use of it (ResetForTests forgets it).
  static void RegisterClient(AdClient* client);

  static void ShowBannerAd(BannerAdPosition position, BannerAdSize size = BannerAdSize::SmartBanner);
  static void HideBannerAd();
  static void DestroyBannerAd();

  static void LoadInterstitialAd(bool isAutoLoad = false);
  static bool IsInterstitialAdReady();
  static void ShowInterstitialAd();

  static void LoadRewardedAd(bool isAutoLoad = false);
  static bool IsRewardedAdReady();
  static void ShowRewardedAd();

  static void LoadFullScreenAd();
  static bool IsFullScreenAdReady();
  /// True when an ad is shown.
  static bool ShowFullScreenAd();
  static void LoadOpeningAd();
  static bool ShowOpeningAd();

  /// Whether the player has had ads removed (kept for the run).
  static bool IsAdRemoved() { return sAdsRemoved; }
  static void RemoveAds(bool removed) { sAdsRemoved = removed; }

  /// Back to the state before Initialize (tests).
  static void ResetForTests();

 private:
  /// The chosen network's client when it can show ads; nullptr otherwise (the missing SDK logged once).
  static AdClient* Active();
  static void Forward(AdClient* client);

  static inline host::PerEngine<std::map<AdNetwork, AdClient*>> sClients;
  static inline host::PerEngine<bool> sInitialized = false;
  static inline host::PerEngine<bool> sAdsRemoved = false;
  static inline host::PerEngine<bool> sMissingLogged = false;
};
