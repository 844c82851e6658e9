#include "game/ads/AdMgr.h"

#include "host/core/engine.h"

#include "game/audio/SoundMgr.h"

namespace {

constexpr int kRefusedCode = 1000;
constexpr const char* kRefusedMessage = "无效";
constexpr int kUnsupportedCode = 100;
constexpr const char* kUnsupportedMessage = "平台不支持";

void pauseMusic() {
  if (SoundMgr* s = SoundMgr::Instance()) s->PauseMusic();
}

void resumeMusic() {
  if (SoundMgr* s = SoundMgr::Instance()) s->ResumeMusic();
}

void showFailTips() {
  if (AdMgr::showToast) AdMgr::showToast(AdMgr::kRewardFailTips);
}

/// One video request: the time scale it found, and whether it has put things back yet.
class VideoRequest {
 public:
  explicit VideoRequest(bool withMusic) : m_withMusic(withMusic) {
    if (host::Engine* e = host::Engine::current()) {
      m_timeScale = e->time().timeScale;
      e->time().timeScale = 0;
    }
    if (m_withMusic) pauseMusic();
  }
  /// Restores the remembered time scale and the music, once.
  void end() {
    if (m_ended) return;
    m_ended = true;
    if (host::Engine* e = host::Engine::current()) e->time().timeScale = m_timeScale;
    if (m_withMusic) resumeMusic();
  }

 private:
  float m_timeScale = 1.0f;
  bool m_withMusic;
  bool m_ended = false;
};

void call(const AdAction& f) {
  if (f) f();
}

}  // namespace

AdMgr& AdMgr::instance() {
  if (!_adMgr) {
    _adMgr = std::make_unique<AdMgr>();
    _adMgr.get()->Init();
  }
  return **_adMgr;
}

void AdMgr::Init() {
  if (adBase) adBase->Init();
  aDSate = ADSate::Skip;
}

void AdMgr::ShowRewardAd(AdFlagAction succ, AdErrorAction fail, VideoADType adtype) {
  auto request = std::make_shared<VideoRequest>(true);
  AdFlagAction onSucc = [request, succ = std::move(succ)](bool flag) {
    request->end();
    if (succ) succ(flag);
  };
  AdErrorAction onFail = [request, fail = std::move(fail)](int code, std::string message) {
    request->end();
    showFailTips();
    if (fail) fail(code, std::move(message));
  };
  switch (aDSate) {
    case ADSate::Skip:
      onSucc(true);
      break;
    case ADSate::Enable:
      if (adInterface) {
        adInterface->ShowRewardAd(std::move(onSucc), std::move(onFail), adtype);
        break;
      }
      [[fallthrough]];  // switched on with nothing attached: refused like Disable
    case ADSate::Disable:
      onFail(kRefusedCode, kRefusedMessage);
      break;
  }
}

void AdMgr::ShowFullscreenAd(AdFlagAction succ, AdAction fail) {
  auto request = std::make_shared<VideoRequest>(true);
  AdFlagAction onSucc = [request, succ = std::move(succ)](bool flag) {
    request->end();
    if (succ) succ(flag);
  };
  AdAction onFail = [request, fail = std::move(fail)] {
    request->end();
    call(fail);
  };
  switch (aDSate) {
    case ADSate::Skip:
      onSucc(true);
      break;
    case ADSate::Enable:
      if (adInterface) {
        adInterface->ShowFullscreenAd(std::move(onSucc), std::move(onFail));
        break;
      }
      [[fallthrough]];
    case ADSate::Disable:
      onFail();
      break;
  }
}

void AdMgr::ShowSplashAd(AdAction succ, AdAction fail) {
  auto request = std::make_shared<VideoRequest>(false);
  AdAction onSucc = [request, succ = std::move(succ)] {
    request->end();
    call(succ);
  };
  AdAction onFail = [request, fail = std::move(fail)] {
    request->end();
    call(fail);
  };
  if (forwarding())
    adInterface->ShowSplashAd(std::move(onSucc), std::move(onFail));
  else
    onFail();
}

void AdMgr::LoadRewardAd(AdAction succ, AdAction fail) {
  if (forwarding())
    adInterface->LoadRewardAd(std::move(succ), std::move(fail));
  else
    call(fail);
}

void AdMgr::PreLoadAd() {
  if (forwarding()) adInterface->PreLoadAd();
}

void AdMgr::LoadNormalFullscreenAd(AdAction succ, AdAction fail) {
  if (forwarding())
    adInterface->LoadNormalFullscreenAd(std::move(succ), std::move(fail));
  else
    call(fail);
}

void AdMgr::LoadInterstitalAd(AdAction succ, AdAction fail) {
  if (forwarding())
    adInterface->LoadInterstitalAd(std::move(succ), std::move(fail));
  else
    call(fail);
}

void AdMgr::ShowInterstitalAd(AdAction succ, AdAction fail) {
  if (forwarding())
    adInterface->ShowInterstitalAd(std::move(succ), std::move(fail));
  else
    call(fail);
}

void AdMgr::LoadNormalSplashAd(AdAction succ, AdAction fail) {
  if (forwarding())
    adInterface->LoadNormalSplashAd(std::move(succ), std::move(fail));
  else
    call(fail);
}

void AdMgr::LoadBannerAd(AdAction succ, AdAction fail, bool autoShow) {
  if (forwarding())
    adInterface->LoadBannerAd(std::move(succ), std::move(fail), autoShow);
  else
    call(fail);
}

void AdMgr::ShowBanner(int index) {
  if (forwarding()) adInterface->ShowBanner(index);
}

void AdMgr::DestroyBannerAd() {
  if (forwarding()) adInterface->DestroyBannerAd();
}

void AdMgr::StartRecord(bool isRecordAudio, int maxRecordTimeSec, AdAction startCallback, AdErrorAction errorCallback,
                        AdTextAction timeoutCallback) {
  if (adRecordInterface)
    adRecordInterface->StartRecord(isRecordAudio, maxRecordTimeSec, std::move(startCallback), std::move(errorCallback),
                                   std::move(timeoutCallback));
  else if (errorCallback)
    errorCallback(kUnsupportedCode, kUnsupportedMessage);
}

void AdMgr::StopRecord(AdTextAction completeCallback, AdErrorAction errorCallback) {
  if (adRecordInterface)
    adRecordInterface->StopRecord(std::move(completeCallback), std::move(errorCallback));
  else if (errorCallback)
    errorCallback(kUnsupportedCode, kUnsupportedMessage);
}

void AdMgr::ShareVideo(AdAction successCallback, AdAction failedCallback) {
  if (adRecordInterface)
    adRecordInterface->ShareVideo(std::move(successCallback), std::move(failedCallback));
  else
    call(failedCallback);
}

std::string AdMgr::GetVideoEcpm() { return adReportInterface ? adReportInterface->GetVideoEcpm() : std::string(); }

std::string AdMgr::GetVideoritID() { return adReportInterface ? adReportInterface->GetVideoritID() : std::string(); }
