#pragma once
// The overlays of the game's own ads, on their own canvas above every page (the built-in template "UI/HouseAds").
//
// Every overlay takes the whole screen and its touches while it is open:
//   Interstitial  a card with "关闭": closing it ends the ad.
//   FullScreen    a video with a countdown in real time and "跳过"; when the countdown ends "关闭" replaces
//                 "跳过". Either button ends the ad.
//   Opening       the splash: a countdown in real time and "跳过"; it ends by itself when the countdown does.
//   Rewarded      a video with a countdown in real time ("15秒后获得奖励") and "跳过"; when the countdown ends the
//                 reward is earned ("奖励已获得") and "关闭" replaces "跳过". Skipping ends it unearned.
// The banner is a strip at the edge the caller names; it takes no part in the above.
//
// Countdowns run on real time, so they go on while the game's time scale is 0 (as it is while a video shows).
#include <functional>
#include <string>

#include "game/ads/AdTypes.h"
#include "host/core/component.h"
#include "host/core/object.h"

enum class HouseAdKind { Interstitial, FullScreen, Opening, Rewarded };

/// The overlay's node name ("Interstitial", "FullScreen", "Opening", "Rewarded").
const char* HouseAdKindName(HouseAdKind kind);

class HouseAdsView : public host::Component {
 public:
  host::Weak<host::Node> interstitial, fullScreen, opening, rewarded, banner;

  /// `finished`: true when the ad ran to its end (a rewarded video watched through, a video closed after its
  /// countdown, the opening ad's countdown over, the interstitial closed); false when it was skipped.
  using Ended = std::function<void(bool finished)>;

  /// Opens the overlay of `kind` with a countdown of `seconds` (not used by the interstitial); `ended` runs once
  /// when it closes. An overlay already open is closed first, as skipped.
  void Open(HouseAdKind kind, float seconds, Ended ended);
  bool IsOpen(HouseAdKind kind) const { return m_open && m_kind == kind; }
  bool AnyOpen() const { return m_open; }
  /// Seconds of real time left on the open overlay's countdown.
  float Remaining() const { return m_remaining; }
  void ShowBanner(BannerAdPosition position);
  void HideBanner();
  bool BannerShown() const;

  void onCreated() override;
  void update() override;

 private:
  host::Node* overlay(HouseAdKind kind) const;
  void Close(bool finished);
  void Refresh();
  void Wire(host::Node* overlayNode, const char* button, std::function<void()> action);

  bool m_open = false;
  HouseAdKind m_kind = HouseAdKind::Interstitial;
  float m_remaining = 0;
  Ended m_ended;
};
