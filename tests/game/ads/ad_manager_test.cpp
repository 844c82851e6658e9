// The ad manager: what each request does under each switch, and that video requests always give back the time
// scale (and music) they found.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ads/AdMgr.h"
#include "game/ads/AdScriptSteps.h"
#include "host/core/engine.h"
#include "host/input/script.h"
#include "tests/support/game_services.h"

namespace {

// Stands in for an ad network (none can run here): records each call and keeps the callbacks so a test can end
// the request later, as a real network does.
struct RecordingProvider : AdInterface, AdRecordInterface, AdReportInterface {
  std::vector<std::string> calls;
  AdFlagAction lastFlag;
  AdErrorAction lastError;
  AdAction lastSucc, lastFail;
  VideoADType lastType = VideoADType::BuyStrengthVideo;

  void ShowRewardAd(AdFlagAction s, AdErrorAction f, VideoADType t) override {
    calls.push_back("ShowRewardAd");
    lastFlag = std::move(s);
    lastError = std::move(f);
    lastType = t;
  }
  void LoadRewardAd(AdAction s, AdAction f) override { keep("LoadRewardAd", s, f); }
  void PreLoadAd() override { calls.push_back("PreLoadAd"); }
  void LoadNormalFullscreenAd(AdAction s, AdAction f) override { keep("LoadNormalFullscreenAd", s, f); }
  void ShowFullscreenAd(AdFlagAction s, AdAction f) override {
    calls.push_back("ShowFullscreenAd");
    lastFlag = std::move(s);
    lastFail = std::move(f);
  }
  void LoadInterstitalAd(AdAction s, AdAction f) override { keep("LoadInterstitalAd", s, f); }
  void ShowInterstitalAd(AdAction s, AdAction f) override { keep("ShowInterstitalAd", s, f); }
  void LoadNormalSplashAd(AdAction s, AdAction f) override { keep("LoadNormalSplashAd", s, f); }
  void ShowSplashAd(AdAction s, AdAction f) override { keep("ShowSplashAd", s, f); }
  void LoadBannerAd(AdAction s, AdAction f, bool) override { keep("LoadBannerAd", s, f); }
  void ShowBanner(int) override { calls.push_back("ShowBanner"); }
  void DestroyBannerAd() override { calls.push_back("DestroyBannerAd"); }
  void StartRecord(bool, int, AdAction, AdErrorAction, AdTextAction) override { calls.push_back("StartRecord"); }
  void StopRecord(AdTextAction, AdErrorAction) override { calls.push_back("StopRecord"); }
  void ShareVideo(AdAction, AdAction) override { calls.push_back("ShareVideo"); }
  std::string GetVideoEcpm() override { return "12.5"; }
  std::string GetVideoritID() override { return "unit-7"; }

  void keep(const char* name, AdAction& s, AdAction& f) {
    calls.push_back(name);
    lastSucc = std::move(s);
    lastFail = std::move(f);
  }
};

class AdMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AdMgr& ads = AdMgr::instance();
    ads.adInterface.reset();
    ads.adRecordInterface.reset();
    ads.adReportInterface.reset();
    ads.Init();
    host::time().timeScale = 1.0f;
  }
  void TearDown() override { SetUp(); }

  void attach() {
    AdMgr& ads = AdMgr::instance();
    ads.adInterface = provider;
    ads.adRecordInterface = provider;
    ads.adReportInterface = provider;
  }

  inkway_test::GameEngine engine;
  std::shared_ptr<RecordingProvider> provider = std::make_shared<RecordingProvider>();
};

TEST_F(AdMgrTest, SkippedRewardVideoIsGrantedBeforeTheCallReturnsWithTimeBack) {
  host::time().timeScale = 0.5f;
  int granted = 0;
  float scaleInCallback = -1;
  AdMgr::instance().ShowRewardAd(
      [&](bool watched) {
        granted += watched ? 1 : 100;
        scaleInCallback = host::time().timeScale;
      },
      nullptr, VideoADType::GetTips);
  EXPECT_EQ(granted, 1);
  EXPECT_FLOAT_EQ(scaleInCallback, 0.5f);
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.5f);
}

TEST_F(AdMgrTest, SwitchStartsAtSkipEvenWhenSetOtherwiseBeforeInit) {
  AdMgr::instance().aDSate = ADSate::Disable;
  AdMgr::instance().Init();
  EXPECT_EQ(AdMgr::instance().aDSate, ADSate::Skip);
}

TEST_F(AdMgrTest, RefusedRewardVideoReportsCode1000AndRestoresTime) {
  AdMgr::instance().aDSate = ADSate::Disable;
  host::time().timeScale = 0.75f;
  std::vector<std::string> toasts;
  AdMgr::showToast = [&](const std::string& text) { toasts.push_back(text); };
  int code = 0;
  std::string message;
  bool succeeded = false;
  AdMgr::instance().ShowRewardAd([&](bool) { succeeded = true; },
                                 [&](int c, std::string m) {
                                   code = c;
                                   message = m;
                                 },
                                 VideoADType::BuyStrengthVideo);
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(code, 1000);
  EXPECT_EQ(message, "无效");
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.75f);
  EXPECT_EQ(toasts, std::vector<std::string>{AdMgr::kRewardFailTips});
  AdMgr::showToast = nullptr;
}

TEST_F(AdMgrTest, ProviderVideoFreezesTimeUntilItEndsEitherWay) {
  attach();
  AdMgr& ads = AdMgr::instance();
  ads.aDSate = ADSate::Enable;
  host::time().timeScale = 0.5f;

  bool watched = false;
  ads.ShowRewardAd([&](bool w) { watched = w; }, nullptr, VideoADType::InfinitiStrengthVideo);
  EXPECT_EQ(provider->lastType, VideoADType::InfinitiStrengthVideo);
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.0f);
  provider->lastFlag(true);
  EXPECT_TRUE(watched);
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.5f);

  int failures = 0;
  ads.ShowFullscreenAd(nullptr, [&] { ++failures; });
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.0f);
  provider->lastFail();
  EXPECT_EQ(failures, 1);
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.5f);

  ads.ShowSplashAd(nullptr, nullptr);
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.0f);
  provider->lastSucc();
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.5f);
}

TEST_F(AdMgrTest, OverlappingVideosEachRestoreTheScaleTheyFound) {
  attach();
  AdMgr& ads = AdMgr::instance();
  ads.aDSate = ADSate::Enable;
  host::time().timeScale = 0.5f;
  ads.ShowRewardAd(nullptr, nullptr, VideoADType::GetTips);
  AdFlagAction first = provider->lastFlag;
  ads.ShowRewardAd(nullptr, nullptr, VideoADType::GetTips);  // found the scale at 0
  AdFlagAction second = provider->lastFlag;

  second(true);
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.0f);
  first(true);
  EXPECT_FLOAT_EQ(host::time().timeScale, 0.5f);
  host::time().timeScale = 2.0f;
  first(true);  // a provider reporting twice must not reset the scale again
  EXPECT_FLOAT_EQ(host::time().timeScale, 2.0f);
}

// What every routed request does under each switch: forwarded to the provider, or its failure callback once.
struct RouteCase {
  const char* name;
  bool hasFail;  // the request takes a failure callback
  std::function<void(AdMgr&, AdAction fail)> request;
};

const RouteCase kRoutes[] = {
    {"LoadRewardAd", true, [](AdMgr& a, AdAction f) { a.LoadRewardAd([] { FAIL(); }, f); }},
    {"LoadNormalFullscreenAd", true, [](AdMgr& a, AdAction f) { a.LoadNormalFullscreenAd([] { FAIL(); }, f); }},
    {"LoadInterstitalAd", true, [](AdMgr& a, AdAction f) { a.LoadInterstitalAd([] { FAIL(); }, f); }},
    {"ShowInterstitalAd", true, [](AdMgr& a, AdAction f) { a.ShowInterstitalAd([] { FAIL(); }, f); }},
    {"LoadNormalSplashAd", true, [](AdMgr& a, AdAction f) { a.LoadNormalSplashAd([] { FAIL(); }, f); }},
    {"ShowSplashAd", true, [](AdMgr& a, AdAction f) { a.ShowSplashAd([] { FAIL(); }, f); }},
    {"LoadBannerAd", true, [](AdMgr& a, AdAction f) { a.LoadBannerAd([] { FAIL(); }, f, true); }},
    {"ShowBanner", false, [](AdMgr& a, AdAction) { a.ShowBanner(1); }},
    {"DestroyBannerAd", false, [](AdMgr& a, AdAction) { a.DestroyBannerAd(); }},
    {"PreLoadAd", false, [](AdMgr& a, AdAction) { a.PreLoadAd(); }},
};

TEST_F(AdMgrTest, RequestsAreForwardedOnlyWhenEnabledAndOtherwiseFail) {
  attach();
  for (ADSate state : {ADSate::Enable, ADSate::Disable, ADSate::Skip}) {
    for (const RouteCase& route : kRoutes) {
      SCOPED_TRACE(std::string(route.name) + " with switch " + std::to_string(static_cast<int>(state)));
      provider->calls.clear();
      AdMgr::instance().aDSate = state;
      int failures = 0;
      route.request(AdMgr::instance(), [&] { ++failures; });
      if (state == ADSate::Enable) {
        EXPECT_EQ(provider->calls, std::vector<std::string>{route.name});
        EXPECT_EQ(failures, 0);
      } else {
        EXPECT_TRUE(provider->calls.empty());
        EXPECT_EQ(failures, route.hasFail ? 1 : 0);
      }
      route.request(AdMgr::instance(), nullptr);  // an absent failure callback is skipped
    }
  }
}

TEST_F(AdMgrTest, RecordingSharingAndReportAnswerAsUnsupportedWithoutProviders) {
  AdMgr& ads = AdMgr::instance();
  std::vector<std::pair<int, std::string>> errors;
  auto onError = [&](int c, std::string m) { errors.emplace_back(c, m); };
  ads.StartRecord(
      true, 600, [] { FAIL(); }, onError, nullptr);
  ads.StopRecord(nullptr, onError);
  ads.StartRecord(true, 600, nullptr, nullptr, nullptr);  // no error callback: nothing at all
  int shareFailed = 0;
  ads.ShareVideo([] { FAIL(); }, [&] { ++shareFailed; });
  EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{100, "平台不支持"}, {100, "平台不支持"}}));
  EXPECT_EQ(shareFailed, 1);
  EXPECT_EQ(ads.GetVideoEcpm(), "");
  EXPECT_EQ(ads.GetVideoritID(), "");

  attach();
  ads.aDSate = ADSate::Disable;  // recording ignores the switch
  ads.StartRecord(true, 600, nullptr, onError, nullptr);
  ads.StopRecord(nullptr, onError);
  ads.ShareVideo(nullptr, nullptr);
  EXPECT_EQ(provider->calls, (std::vector<std::string>{"StartRecord", "StopRecord", "ShareVideo"}));
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(ads.GetVideoEcpm(), "12.5");
  EXPECT_EQ(ads.GetVideoritID(), "unit-7");
}

}  // namespace

TEST(AdScriptSteps, ScriptsWithBadValuesAreRefusedBeforeTheyRun) {
  // A value of the wrong type must stop the script at load, not throw half way through the run.
  RegisterAdScriptSteps();
  const char* refused[] = {
      R"([{"wait_ad": "Rewarded", "open": "yes"}])",
      R"([{"wait_ad": "Rewarded", "countdown_over": 1}])",
      R"([{"wait_ad": "Rewarded", "timeout": 4294967297}])",
      R"([{"wait_ad": "Rewarded", "timeout": 0}])",
      R"([{"expect_ad": {"name": "Rewarded", "open": "no"}}])",
      R"([{"time_scale": -1}])",
      R"([{"time_scale": 1e999}])",
  };
  for (const char* script : refused) EXPECT_EQ(host::input::ScriptRunner::fromJson(script, "test"), nullptr) << script;
  EXPECT_NE(
      host::input::ScriptRunner::fromJson(
          R"([{"wait_ad": "Rewarded", "open": false, "timeout": 30}, {"expect_ad": {"name": "Rewarded"}}])", "test"),
      nullptr);
}
