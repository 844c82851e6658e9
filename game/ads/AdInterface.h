#pragma once
// What an ad provider, a screen-recording provider and an earnings-report provider offer. The ad manager
// implements the first three itself and forwards to an attached provider where its switch says so. Every callback
// may be empty; a provider delivers its callbacks on the main thread.

#include <functional>
#include <string>

#include "game/ads/VideoADType.h"

using AdAction = std::function<void()>;
/// Outcome of a video: true when it was watched to the end.
using AdFlagAction = std::function<void(bool)>;
/// A refusal or failure: an error code and a message.
using AdErrorAction = std::function<void(int, std::string)>;
using AdTextAction = std::function<void(std::string)>;

class AdInterface {
 public:
  virtual ~AdInterface() = default;
  virtual void ShowRewardAd(AdFlagAction succ, AdErrorAction fail, VideoADType adtype) = 0;
  virtual void LoadRewardAd(AdAction succ, AdAction fail) = 0;
  virtual void PreLoadAd() = 0;
  virtual void LoadNormalFullscreenAd(AdAction succ, AdAction fail) = 0;
  virtual void ShowFullscreenAd(AdFlagAction succ, AdAction fail) = 0;
  virtual void LoadInterstitalAd(AdAction succ, AdAction fail) = 0;
  virtual void ShowInterstitalAd(AdAction succ, AdAction fail) = 0;
  virtual void LoadNormalSplashAd(AdAction succ, AdAction fail) = 0;
  virtual void ShowSplashAd(AdAction succ, AdAction fail) = 0;
  virtual void LoadBannerAd(AdAction succ, AdAction fail, bool autoShow) = 0;
  virtual void ShowBanner(int index) = 0;
  virtual void DestroyBannerAd() = 0;
};

class AdRecordInterface {
 public:
  virtual ~AdRecordInterface() = default;
  /// Starts recording the screen for at most `maxRecordTimeSec` seconds.
  virtual void StartRecord(bool isRecordAudio, int maxRecordTimeSec, AdAction startCallback,
                           AdErrorAction errorCallback, AdTextAction timeoutCallback) = 0;
  /// Stops recording; `completeCallback` receives the recording's path.
  virtual void StopRecord(AdTextAction completeCallback, AdErrorAction errorCallback) = 0;
  virtual void ShareVideo(AdAction successCallback, AdAction failedCallback) = 0;
};

class AdReportInterface {
 public:
  virtual ~AdReportInterface() = default;
  /// The eCPM of the last video shown.
  virtual std::string GetVideoEcpm() = 0;
  /// The ad unit identifier of the last video shown.
  virtual std::string GetVideoritID() = 0;
};

/// Reserved for a sharing provider; it has no operations yet.
class AdShareInterface {
 public:
  virtual ~AdShareInterface() = default;
};
