// The ad package and the ad displayer on top of it: the game-over interstitial rule and its delay in game time, the
// one-shot callbacks and their two ways in, rewarded videos that pay once, the mediation client without its SDK,
// the settings asset, and the house ads' overlays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/ads/AdDisplayer.h"
#include "game/ads/AdGroMoreClientlmpl.h"
#include "game/ads/AdMgr.h"
#include "game/ads/AdPackage.h"
#include "game/ads/AdSchemas.h"
#include "game/ads/AdSettings.h"
#include "game/ads/HouseAdsClient.h"
#include "game/ads/PackageAdProvider.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/ui/rect.h"
#include "host/ui/schemas.h"
#include "tests/support/quiet_log.h"

namespace {

// Stands in for an ad network (none can run here): always ready unless told otherwise, records every show, and
// answers only when the test says so, as a real network's video ends when the player is done.
class ScriptedNetwork : public AdClient {
 public:
  static constexpr AdNetwork kNetwork = static_cast<AdNetwork>(77);
  bool interstitialReady = true, rewardedReady = true;
  int interstitialShows = 0, rewardedShows = 0;

  bool IsSdkAvail() const override { return true; }
  std::string NoSdkMessage() const override { return ""; }
  AdNetwork Network() const override { return kNetwork; }
  bool IsBannerAdSupported() const override { return true; }
  bool IsInterstitialAdSupported() const override { return true; }
  bool IsRewardedAdSupported() const override { return true; }
  void InternalInit() override {}
  void InternalShowBannerAd(const AdPlacement&, BannerAdPosition, BannerAdSize) override {}
  void InternalHideBannerAd(const AdPlacement&) override {}
  void InternalDestroyBannerAd(const AdPlacement&) override {}
  void InternalLoadInterstitialAd(const AdPlacement&) override {}
  bool InternalIsInterstitialAdReady(const AdPlacement&) override { return interstitialReady; }
  void InternalShowInterstitialAd(const AdPlacement&) override { ++interstitialShows; }
  void InternalLoadRewardedAd(const AdPlacement&) override {}
  bool InternalIsRewardedAdReady(const AdPlacement&) override { return rewardedReady; }
  void InternalShowRewardedAd(const AdPlacement&) override { ++rewardedShows; }
  void Complete() { RewardedAdCompleted.Raise(kNetwork, AdPlacement::Default()); }
  void Skip() { RewardedAdSkipped.Raise(kNetwork, AdPlacement::Default()); }
};

class Displayer : public ::testing::Test {
 protected:
  Displayer() {
    AdPackage::ResetForTests();
    AdDisplayer::ResetForTests();
    AdPackage::RegisterClient(&network);
    AdPackage::SetNetwork(ScriptedNetwork::kNetwork);
    ads = engine.createNode("Ads")->addComponent<AdDisplayer>();
  }
  ~Displayer() override {
    AdPackage::ResetForTests();
    AdDisplayer::ResetForTests();
  }
  // Runs frames for `seconds` of game time at 60 frames a second.
  void runSeconds(double s) { engine.run(static_cast<int64_t>(s * 60 + 0.5)); }

  host::Engine engine;
  ScriptedNetwork network;
  AdDisplayer* ads = nullptr;
};

TEST_F(Displayer, EveryThirdGameOverShowsAnInterstitialAndStartsCountingAgain) {
  std::vector<bool> shown;
  for (int i = 0; i < 6; ++i) shown.push_back(ads->ShowInterstitialAdWithGameOverCount());
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false, true}));
  EXPECT_EQ(AdDisplayer::gameCount, 0);
}

TEST_F(Displayer, WithNoAdReadyTheCountKeepsGrowingUntilOneIs) {
  network.interstitialReady = false;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ads->ShowInterstitialAdWithGameOverCount());
  EXPECT_EQ(AdDisplayer::gameCount, 3);
  network.interstitialReady = true;
  EXPECT_TRUE(ads->ShowInterstitialAdWithGameOverCount());
  EXPECT_EQ(AdDisplayer::gameCount, 0);
}

TEST_F(Displayer, NoCountAndNoAdWhileAdsAreRemovedOrSwitchedOff) {
  struct Case {
    bool removed, state, allowed;
  };
  const Case cases[] = {{true, true, true}, {false, false, true}, {false, true, false}};
  for (const Case& c : cases) {
    AdPackage::RemoveAds(c.removed);
    AdDisplayer::AdState = c.state;
    AdDisplayer::showInterstitialAd = c.allowed;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ads->ShowInterstitialAdWithGameOverCount());
    EXPECT_FALSE(ads->ShowInterstitialAd());
    EXPECT_EQ(AdDisplayer::gameCount, 0);
  }
}

TEST_F(Displayer, TheInterstitialShowsTwoSecondsOfGameTimeLaterAndNeverWhileTimeStandsStill) {
  for (int i = 0; i < 3; ++i) ads->ShowInterstitialAdWithGameOverCount();
  runSeconds(1.9);
  EXPECT_EQ(network.interstitialShows, 0);
  engine.time().timeScale = 0;
  runSeconds(5);
  EXPECT_EQ(network.interstitialShows, 0);
  engine.time().timeScale = 1;
  runSeconds(0.2);
  EXPECT_EQ(network.interstitialShows, 1);

  ads->showInterstitialDelay = 0;  // no delay: shown in the same call
  EXPECT_TRUE(ads->ShowInterstitialAd());
  EXPECT_EQ(network.interstitialShows, 2);
}

TEST_F(Displayer, ReplacingAndAddingSubscriptions) {
  int first = 0, second = 0;
  AdDisplayer::CompleteRewardedAdToEarnReward += [&] { ++first; };
  AdDisplayer::CompleteRewardedAdToEarnReward += [&] { ++second; };
  AdDisplayer::completeRewardedAdToEarnReward->FireOnce();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  AdDisplayer::completeRewardedAdToEarnReward += [&] { ++first; };
  AdDisplayer::completeRewardedAdToEarnReward += [&] { ++second; };
  AdDisplayer::completeRewardedAdToEarnReward->FireOnce();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);

  AdDisplayer::SkipRewardedAd -= [&] { ++first; };
  EXPECT_TRUE(AdDisplayer::skipRewardedAd->present());
  EXPECT_EQ(AdDisplayer::skipRewardedAd->size(), 1u);
  AdDisplayer::skipRewardedAd->FireOnce();  // runs the handler that does nothing
  EXPECT_FALSE(AdDisplayer::skipRewardedAd->present());
}

TEST_F(Displayer, AWatchedVideoFiresItsCallbackOnceAndTheSkipNever) {
  int earned = 0, skipped = 0;
  AdDisplayer::CompleteRewardedAdToEarnReward += [&] { ++earned; };
  AdDisplayer::SkipRewardedAd += [&] { ++skipped; };
  ads->ShowAdGetRewardedOnAd();
  EXPECT_EQ(network.rewardedShows, 1);
  network.Complete();
  network.Complete();  // a second event finds nothing subscribed, and the callback absent
  network.Skip();
  EXPECT_EQ(earned, 1);
  EXPECT_EQ(skipped, 0);
  EXPECT_FALSE(AdDisplayer::completeRewardedAdToEarnReward->present());
}

TEST_F(Displayer, ASkippedVideoFiresOnlyTheSkip) {
  int recovered = 0, skipped = 0;
  AdDisplayer::CompleteRewardedAdToRecoverLostGame += [&] { ++recovered; };
  AdDisplayer::SkipRewardedAd += [&] { ++skipped; };
  ads->ShowRewardedAdToRecoverLostGame();
  network.Skip();
  network.Complete();
  EXPECT_EQ(recovered, 0);
  EXPECT_EQ(skipped, 1);
}

TEST_F(Displayer, TwoRequestsLeftOpenPayOnlyTheLastOnOneCompletion) {
  int earned = 0, recovered = 0;
  AdDisplayer::CompleteRewardedAdToEarnReward += [&] { ++earned; };
  AdDisplayer::CompleteRewardedAdToRecoverLostGame += [&] { ++recovered; };
  ads->ShowAdGetRewardedOnAd();            // never answered
  ads->ShowRewardedAdToRecoverLostGame();  // the one on screen
  ads->ShowRewardedAdToRecoverLostGame();  // asked twice: still one subscription
  network.Complete();
  EXPECT_EQ(earned, 0);
  EXPECT_EQ(recovered, 1);
  EXPECT_EQ(AdPackage::RewardedAdCompleted->size(), 0u);  // nothing left subscribed
}

TEST_F(Displayer, ACallbackThatSubscribesAgainFromInsideIsKept) {
  int paid = 0;
  std::function<void()> pay = [&] {
    ++paid;
    AdDisplayer::CompleteRewardedAdToEarnReward += pay;  // ready for the next video
  };
  AdDisplayer::CompleteRewardedAdToEarnReward += pay;
  for (int i = 0; i < 3; ++i) {
    ads->ShowAdGetRewardedOnAd();
    network.Complete();
  }
  EXPECT_EQ(paid, 3);
}

TEST_F(Displayer, NoRewardedVideoWhenNoneIsReadyOrAdsAreOff) {
  network.rewardedReady = false;
  ads->ShowAdGetRewardedOnAd();
  network.rewardedReady = true;
  AdDisplayer::AdState = false;
  ads->ShowAdGetRewardedOnAd();
  EXPECT_FALSE(ads->CanShowRewardedAd());
  EXPECT_EQ(network.rewardedShows, 0);
}

TEST_F(Displayer, ASecondDisplayerDestroysItsOwnNode) {
  host::Weak<host::Node> other(engine.createNode("MoreAds"));
  other->addComponent<AdDisplayer>();
  engine.runFrame();
  EXPECT_FALSE(other);
  EXPECT_EQ(AdDisplayer::Instance.get(), ads);
  EXPECT_TRUE(ads->node()->persistent());
}

TEST_F(Displayer, RoutedThroughTheAdManagerAVideoPaysOnlyWhenWatchedAndGivesTimeBack) {
  Main_Settings::Advertising().routeGameAds = true;
  ASSERT_TRUE(PackageAdProvider::AttachIfChosen());
  std::vector<bool> flags;
  AdMgr::instance().ShowRewardAd([&](bool ok) { flags.push_back(ok); }, nullptr, VideoADType::GetTips);
  EXPECT_EQ(engine.time().timeScale, 0);  // frozen while the video shows
  network.Skip();
  network.Complete();  // the request has ended: nothing more
  AdMgr::instance().ShowRewardAd([&](bool ok) { flags.push_back(ok); }, nullptr, VideoADType::GetTips);
  network.Complete();
  EXPECT_EQ(flags, (std::vector<bool>{false, true}));
  EXPECT_EQ(engine.time().timeScale, 1);
  AdMgr::instance().adInterface.reset();
  AdMgr::instance().aDSate = ADSate::Skip;
}

TEST(MediationClient, WithoutItsSdkNothingIsEverReady) {
  AdPackage::ResetForTests();
  EXPECT_EQ(AdGroMoreClientlmpl::CreateClient(), AdGroMoreClientlmpl::CreateClient());
  AdGroMoreClientlmpl* c = AdGroMoreClientlmpl::CreateClient();
  EXPECT_FALSE(c->IsSdkAvail());
  EXPECT_EQ(c->NoSdkMessage(), "SDK missing. GorMore");
  EXPECT_EQ(c->Network(), AdNetwork::GroMore);
  for (const char* placement : {"Default", "Level", ""})
    EXPECT_FALSE(c->InternalIsRewardedAdReady(AdPlacement{placement}));
  c->InternalLoadInterstitialAd(AdPlacement::Default());
  c->InterstitialLoadSucceeded()();
  EXPECT_TRUE(AdGroMoreClientlmpl::interstitialAdLoadSuccess);
  c->InterstitialLoadFailed()();
  EXPECT_FALSE(AdGroMoreClientlmpl::interstitialAdLoadSuccess);

  inkway_test::QuietLog log;
  AdPackage::SetNetwork(AdNetwork::GroMore);
  EXPECT_FALSE(AdPackage::IsRewardedAdReady());
  EXPECT_FALSE(AdPackage::IsInterstitialAdReady());
  EXPECT_FALSE(AdPackage::ShowFullScreenAd());
  EXPECT_EQ(log.count("SDK missing. GorMore"), 1);
  AdPackage::ResetForTests();
}

TEST(AdSettingsAsset, TheBuiltInAssetHasNoNetworkAndEmptyIdentifiers) {
  Main_Settings::Reload();
  const AdSettings& s = Main_Settings::Advertising();
  EXPECT_EQ(s.network, AdNetwork::None);
  EXPECT_TRUE(s.groMore.AppId().AndroidId.empty());
  EXPECT_TRUE(s.groMore.DefaultRewardedAdId().IosId.empty());
  EXPECT_TRUE(s.autoLoadDefaultAds);
  Main_Settings::Reload();
}

TEST(AdSettingsAsset, AMissingAssetGivesEmptySettingsAndADamagedOneSaysWhy) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("inkway-ad-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  host::content::setResourcesRoot(dir.string());
  {
    inkway_test::QuietLog log;
    Main_Settings::Reload();
    EXPECT_EQ(Main_Settings::Advertising().network, AdNetwork::None);
    EXPECT_TRUE(log.entries().empty());
  }
  std::string error;
  EXPECT_FALSE(Main_Settings::Parse(R"({"advertisingSettings": {"network": "Nowhere"}})", error));
  EXPECT_NE(error.find("\"network\""), std::string::npos);
  auto parsed = Main_Settings::Parse(
      R"({"advertisingSettings": {"network": "HouseAds", "groMore": {"appId": {"AndroidId": "a1"}},
          "houseAds": {"rewardedSeconds": 4}}})",
      error);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->advertisingSettings.network, AdNetwork::HouseAds);
  EXPECT_EQ(parsed->advertisingSettings.groMore.AppId().AndroidId, "a1");
  EXPECT_EQ(parsed->advertisingSettings.houseAds.rewardedSeconds, 4);
  host::content::setResourcesRoot("");
  Main_Settings::Reload();
  std::filesystem::remove_all(dir);
}

// The house ads' overlays from the built-in template.
class HouseAds : public ::testing::Test {
 protected:
  HouseAds() {
    host::ui::registerSchemas();
    RegisterAdSchemas();
    AdPackage::ResetForTests();
    AdDisplayer::ResetForTests();
    AdPackage::SetNetwork(AdNetwork::HouseAds);
    Main_Settings::Advertising().houseAds.rewardedSeconds = 2;
    ads = engine.createNode("Ads")->addComponent<AdDisplayer>();
    AdDisplayer::CompleteRewardedAdToEarnReward += [this] { ++earned; };
    AdDisplayer::SkipRewardedAd += [this] { ++skipped; };
  }
  ~HouseAds() override {
    AdPackage::ResetForTests();
    AdDisplayer::ResetForTests();
  }
  HouseAdsView* view() { return HouseAdsClient::Instance()->View(); }
  host::Node* button(const char* overlay, const char* name) { return view()->node()->find(overlay)->findDeep(name); }
  host::Engine engine;
  AdDisplayer* ads;
  int earned = 0, skipped = 0;
};

TEST_F(HouseAds, TheRewardedCountdownRunsOnRealTimeAndCloseReplacesSkipAtItsEnd) {
  ASSERT_TRUE(ads->CanShowRewardedAd());
  ads->ShowAdGetRewardedOnAd();
  ASSERT_TRUE(view()->IsOpen(HouseAdKind::Rewarded));
  EXPECT_FALSE(ads->CanShowRewardedAd());  // one at a time
  engine.time().timeScale = 0;             // as while a video shows
  engine.run(60);
  EXPECT_TRUE(button("Rewarded", "m_skip")->activeSelf());
  EXPECT_FALSE(button("Rewarded", "m_close")->activeSelf());
  engine.run(70);
  EXPECT_FALSE(button("Rewarded", "m_skip")->activeSelf());
  EXPECT_TRUE(button("Rewarded", "m_close")->activeSelf());
  EXPECT_EQ(earned, 0);  // earned on closing
  EXPECT_TRUE(view()->IsOpen(HouseAdKind::Rewarded));
}

TEST_F(HouseAds, AVideoThatCannotShowEndsAtOnceInsteadOfLeavingTheGameWaiting) {
  // A build without the overlays' template: the video cannot open, so it is skipped (no reward) rather than left
  // pending with the game paused behind it.
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("inkway-no-ads-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  host::content::setResourcesRoot(empty.string());
  inkway_test::QuietLog log;
  ASSERT_TRUE(ads->CanShowRewardedAd());
  ads->ShowAdGetRewardedOnAd();
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(earned, 0);
  EXPECT_TRUE(log.contains("The house ads cannot show"));
  host::content::setResourcesRoot("");
  std::filesystem::remove_all(empty);
}

TEST_F(HouseAds, OpeningAdEndsByItselfAndTheBannerSitsAtItsEdge) {
  int opened = 0;
  AdDisplayer::ActOnOpeningAdComplete += [&] { ++opened; };
  Main_Settings::Advertising().houseAds.openingSeconds = 1;
  ads->LoadOpeningAd();
  ads->ShowOpeningAd();
  EXPECT_TRUE(view()->IsOpen(HouseAdKind::Opening));
  engine.run(65);
  EXPECT_FALSE(view()->AnyOpen());
  EXPECT_EQ(opened, 1);

  ads->bannerAdPosition = BannerAdPosition::Top;
  ads->ShowBanner();
  EXPECT_TRUE(view()->BannerShown());
  EXPECT_EQ(host::ui::rectOf(*view()->banner.get()).anchorMin().y, 1);
  ads->HideBannerAd();
  EXPECT_FALSE(view()->BannerShown());
}

}  // namespace
