#pragma once
// The scene component that shows ads through the ad package with the game's rules on top: a master switch, an
// interstitial after every third game over (shown a short delay of game time later), and one-shot callbacks that
// tell a rewarded video that recovers a lost game from one that earns a reward.
//
// Callbacks. Each of the five has two ways in:
//   completeRewardedAdToEarnReward += f / -= f     adds or removes one handler (several may be set);
//   CompleteRewardedAdToEarnReward += f            makes f the only handler;
//   CompleteRewardedAdToEarnReward -= f            leaves a handler that does nothing in place of all of them.
// A callback fires once: it is taken and cleared, then its handlers run, so a handler that sets it again keeps
// what it set.
//
// Rewarded videos. Each request subscribes its purpose's handler to the package's completed event and the skip
// handler to its skipped event, after dropping whatever an earlier request left subscribed, so one completion never
// pays two rewards. Whichever event comes first unsubscribes both.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/ads/AdTypes.h"
#include "game/core/EventCallBack.h"
#include "host/core/component.h"
#include "host/core/object.h"
#include "host/core/routine.h"
#include "host/core/context.h"

/// A one-shot callback: absent, or present with its handlers (a present callback may have none).
class AdCallback {
 public:
  using Handler = EventCallBack<>;
  bool present() const { return m_handlers.has_value(); }
  size_t size() const { return m_handlers ? m_handlers->size() : 0; }
  /// Adds a handler.
  void operator+=(Handler h);
  /// Removes a handler (its last occurrence).
  void operator-=(const Handler& h);
  /// If present: takes the handlers, makes the callback absent, then runs them. Absent: nothing.
  void FireOnce();
  void Replace(std::optional<std::vector<Handler>> handlers) { m_handlers = std::move(handlers); }
  void Clear() { m_handlers.reset(); }

 private:
  std::optional<std::vector<Handler>> m_handlers;
};

/// The replacing way into an AdCallback.
class AdCallbackSetter {
 public:
  explicit AdCallbackSetter(host::PerEngine<AdCallback>& c) : m_c(&c) {}
  /// `h` becomes the only handler.
  void operator+=(AdCallback::Handler h) const { (*m_c)->Replace(std::vector<AdCallback::Handler>{std::move(h)}); }
  /// A handler that does nothing takes the place of every handler.
  void operator-=(const AdCallback::Handler&) const {
    (*m_c)->Replace(std::vector<AdCallback::Handler>{AdCallback::Handler([] {})});
  }

 private:
  host::PerEngine<AdCallback>* m_c;  // the run's callback, found when used
};

class AdDisplayer : public host::Component {
 public:
  // ---- settings of the component ----
  BannerAdPosition bannerAdPosition = BannerAdPosition::Bottom;
  /// Seconds of game time between deciding to show an interstitial and showing it.
  float showInterstitialDelay = 2.0f;

  // ---- class-level state ----
  static inline host::PerEngine<host::Weak<AdDisplayer>> Instance;
  /// The master switch: false blocks every show and readiness check.
  static inline host::PerEngine<bool> AdState = true;
  static inline host::PerEngine<bool> showInterstitialAd = true;
  static inline host::PerEngine<int32_t> gamesPerInterstitial = 3;
  /// Game overs counted since the last interstitial.
  static inline host::PerEngine<int32_t> gameCount = 0;

  static inline host::PerEngine<AdCallback> completeRewardedAdToRecoverLostGame;
  static inline host::PerEngine<AdCallback> completeRewardedAdToEarnReward;
  static inline host::PerEngine<AdCallback> skipRewardedAd;
  static inline host::PerEngine<AdCallback> actOnFullScreenAdCompltet;
  static inline host::PerEngine<AdCallback> actOnOpeningAdComplete;
  static inline const AdCallbackSetter CompleteRewardedAdToRecoverLostGame{completeRewardedAdToRecoverLostGame};
  static inline const AdCallbackSetter CompleteRewardedAdToEarnReward{completeRewardedAdToEarnReward};
  static inline const AdCallbackSetter SkipRewardedAd{skipRewardedAd};
  static inline const AdCallbackSetter ActOnFullScreenAdCompltet{actOnFullScreenAdCompltet};
  static inline const AdCallbackSetter ActOnOpeningAdComplete{actOnOpeningAdComplete};

  // ---- operations ----
  void ShowBanner();
  void HideBannerAd();
  static void DestroyBannerAd();
  void LoadInterstitialAd();
  /// Shows an interstitial after the delay when the switches allow it, ads are not removed and one is ready.
  bool ShowInterstitialAd();
  /// Called once per game over: counts it, and after every gamesPerInterstitial-th (with an ad ready) shows an
  /// interstitial after the delay and starts counting again. The count is not reset while no ad is ready.
  bool ShowInterstitialAdWithGameOverCount();
  static void LoadRewardedAd();
  bool CanShowRewardedAd();
  void ShowRewardedAdToRecoverLostGame();
  void ShowAdGetRewardedOnAd();
  void LoadFullScreenAd();
  void ShowFullScreen();
  void LoadOpeningAd();
  void ShowOpeningAd();
  void Init() {}

  // ---- handlers of the package's events ----
  void OnCompleteRewardedAdToRecoverLostGame(AdNetwork network, AdPlacement placement);
  void OnCompleteRewardedAdToEarnReward(AdNetwork network, AdPlacement placement);
  void OnSkipRewardedAd(AdNetwork network, AdPlacement placement);
  void OnFullScreenAdComplete(AdNetwork network, AdPlacement placement);
  void OnOpeningAdComplete(AdNetwork network, AdPlacement placement);

  /// The delayed show: waits `delay` seconds of game time (none when 0 or less), then shows the interstitial.
  host::Routine DelayShowInterstitialAd(float delay);

  void onCreated() override;
  void onDestroyed() override;

  /// Back to the initial class-level state (tests).
  static void ResetForTests();

 private:
  void ShowRewardedFor(void (AdDisplayer::*completion)(AdNetwork, AdPlacement));
  void UnsubscribeRewarded();
  bool m_registered = false;
};
