#pragma once
// The one door to advertising. Every page asks AdMgr for rewarded videos, full-screen videos, interstitials,
// the splash ad, banners, screen recording and sharing; AdMgr decides by its switch (ADSate) whether a request
// goes to the attached provider, is refused, or is granted at once.
//
// The game attaches no provider and its switch is Skip: every rewarded and full-screen video is granted at once
// (the success callback runs with true before the call returns and the caller pays out), interstitial, splash and
// load requests are refused through their failure callbacks, banners and preloading do nothing, and recording,
// sharing and the earnings report answer as on a platform without them.
//
// While a rewarded, full-screen or splash video is asked for, game time stands still (time scale 0) and, for
// rewarded and full-screen videos, the music is paused. Whichever callback ends the request puts back the time
// scale that was current when that request began and resumes the music; overlapping requests each restore their
// own remembered scale. A provider that reports twice for one request restores only once.
//
// Attaching a provider: set adInterface / adRecordInterface / adReportInterface (and adBase, whose Init runs in
// Init) and the switch; no caller changes.

#include <functional>
#include <memory>
#include <string>

#include "game/ads/ADSate.h"
#include "game/ads/AdBase.h"
#include "game/ads/AdInterface.h"
#include "host/core/context.h"

class AdMgr : public AdInterface, public AdRecordInterface, public AdReportInterface {
 public:
  /// The single instance, created and initialised on first use.
  static AdMgr& instance();

  /// Runs adBase's Init when there is one, then sets the switch to Skip.
  void Init();

  std::shared_ptr<AdInterface> adInterface;
  std::shared_ptr<AdRecordInterface> adRecordInterface;
  std::shared_ptr<AdReportInterface> adReportInterface;
  std::shared_ptr<AdBase> adBase;
  ADSate aDSate = ADSate::Skip;

  // ---- videos: time frozen (and music paused) until the request ends ----
  void ShowRewardAd(AdFlagAction succ, AdErrorAction fail, VideoADType adtype) override;
  void ShowFullscreenAd(AdFlagAction succ, AdAction fail) override;
  void ShowSplashAd(AdAction succ, AdAction fail) override;

  // ---- routed only ----
  void LoadRewardAd(AdAction succ, AdAction fail) override;
  void PreLoadAd() override;
  void LoadNormalFullscreenAd(AdAction succ, AdAction fail) override;
  void LoadInterstitalAd(AdAction succ, AdAction fail) override;
  void ShowInterstitalAd(AdAction succ, AdAction fail) override;
  void LoadNormalSplashAd(AdAction succ, AdAction fail) override;
  void LoadBannerAd(AdAction succ, AdAction fail, bool autoShow) override;
  void ShowBanner(int index) override;
  void DestroyBannerAd() override;

  // ---- recording and sharing: answered by the recording provider, or refused as unsupported ----
  void StartRecord(bool isRecordAudio, int maxRecordTimeSec, AdAction startCallback, AdErrorAction errorCallback,
                   AdTextAction timeoutCallback) override;
  void StopRecord(AdTextAction completeCallback, AdErrorAction errorCallback) override;
  void ShareVideo(AdAction successCallback, AdAction failedCallback) override;

  // ---- earnings report of the last video: "" without a report provider ----
  std::string GetVideoEcpm() override;
  std::string GetVideoritID() override;

  /// The toast shown when a rewarded video cannot be had.
  static constexpr const char* kRewardFailTips = "广告获取失败";
  /// Shows a short toast; wired by the game (game/app) to the tip view. Unwired, failures show nothing.
  static inline host::PerEngine<std::function<void(const std::string& text)>> showToast;

 private:
  /// Forwarding to the provider only makes sense with one attached.
  bool forwarding() const { return aDSate == ADSate::Enable && adInterface != nullptr; }

  static inline host::PerEngine<std::unique_ptr<AdMgr>> _adMgr;
};
