// End to end: the inkway executable starts from a probe scene holding the ad displayer and the house-ads network,
// and a script plays game overs and rewarded videos through real pointer events on the overlays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/render/png_io.h"
#include "tests/support/inkway_run.h"

namespace fs = std::filesystem;

namespace {

using inkway_test::count;
using inkway_test::env;
using inkway_test::readAll;

class HouseAdsRun : public ::testing::Test {
 protected:
  HouseAdsRun() {
    dir = fs::temp_directory_path() / ("inkway-e2e-ads-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "shots");
  }
  ~HouseAdsRun() override { fs::remove_all(dir); }

  // Runs inkway on the probe scene (or with `start` instead) with `script` ("@SHOT@" replaced by the screenshot
  // folder).
  int run(std::string script, bool headless = true, std::vector<std::string> start = {}) {
    for (size_t at = script.find("@SHOT@"); at != std::string::npos; at = script.find("@SHOT@"))
      script.replace(at, 6, (dir / "shots").string());
    std::ofstream(dir / "script.json") << script;
    if (start.empty()) start = {"--boot-scene", env("INKWAY_SOURCE_DIR") + "/tests/e2e/house_ads/boot.scene.json"};
    std::vector<std::string> args = start;
    args.insert(args.end(), {"--script", (dir / "script.json").string(), "--data-dir", (dir / "data").string(),
                             "--screen", "750x1334"});
    if (headless) {
      args.push_back("--headless");
      args.push_back("--frames");
      args.push_back("3000");
    }
    return inkway_test::runInkway(std::move(args), dir / "log.txt", log);
  }

  static std::string scriptFile(const char* name) {
    return readAll(env("INKWAY_SOURCE_DIR") + "/tests/e2e/house_ads/" + name);
  }

  fs::path dir;
  std::string log;
};

TEST_F(HouseAdsRun, ThirdGameOverBringsTheInterstitialTwoSecondsOfGameTimeLaterAndVideosPayOnlyWhenWatched) {
  // The script itself checks the interstitial: closed 1.67 s after the third game over, still closed after two
  // seconds of frozen time, closed at 1.83 s, open within the next 20 frames.
  ASSERT_EQ(run(scriptFile("script.json")), 0) << log;
  EXPECT_EQ(count(log, "interstitial not shown"), 2) << log;
  EXPECT_EQ(count(log, "interstitial coming"), 1);
  EXPECT_EQ(count(log, "ad probe: skipped"), 1);
  EXPECT_EQ(count(log, "ad probe: earned"), 1);
  EXPECT_EQ(count(log, "ad probe: recovered"), 0);
  // The skipped video paid nothing; the watched one paid once, after it.
  EXPECT_LT(log.find("ad probe: skipped"), log.find("rewarded skipped"));
  EXPECT_GT(log.find("ad probe: earned"), log.find("rewarded skipped"));
  EXPECT_LT(log.find("ad probe: earned"), log.find("rewarded watched"));
  EXPECT_EQ(count(log, "ad probe: full-screen done"), 1);
  EXPECT_EQ(count(log, "ad probe: opening done"), 1);
}

TEST_F(HouseAdsRun, AnInterstitialThatCameTooEarlyFailsTheRun) {
  // The same check made at 1.5 s instead of 1.67 s still passes; asked to be open at 1.5 s, the run fails.
  const char* early = R"([{"frames": 5}, {"ad_game_over": true}, {"ad_game_over": true}, {"ad_game_over": true},
                          {"frames": 90}, {"expect_ad": {"name": "Interstitial", "open": true}}])";
  EXPECT_NE(run(early), 0);
  EXPECT_NE(log.find("step 6 (expect_ad): Interstitial is not open"), std::string::npos) << log;
}

TEST_F(HouseAdsRun, WithHouseAdsChosenTheLevelsTipIsPaidOnlyForAWatchedVideo) {
  // The tip button of the level page asks the ad manager for a rewarded video; --ads HouseAds sends it to the house
  // ads. A skipped video gives no tip (nothing opens in the half second after it closes); a watched one opens the
  // tip, which the game remembers in the preferences.
  const std::vector<std::string> level{"--level", "1", "--ads", "HouseAds"};
  const std::string ask = R"({"wait_page": "PageGame"}, {"click": "PageGame/m_wanted"},
                             {"wait_ad": "Rewarded"},)";
  const std::string prefs = (dir / "data/prefs.json").string();
  // While the video is open it takes the touches: a press on the restart button under it spends no stamina.
  ASSERT_EQ(run("[" + ask + R"({"click": "PageGame/m_restart"}, {"frames": 5},
                                {"ad_click": "Rewarded/m_skip"}, {"wait_ad": "Rewarded", "open": false},
                                {"frames": 30}, {"quit": 0}])",
                true, level),
            0)
      << log;
  EXPECT_EQ(readAll(prefs).find("Tips_1"), std::string::npos) << readAll(prefs);
  const std::string save = readAll(dir / "data/playerData.json");
  EXPECT_EQ(save.find("\"nowstrength\":4"), std::string::npos) << save;

  ASSERT_EQ(run("[" + ask + R"({"expect_ad": {"name": "Rewarded", "open": true}},
                                {"wait_ad": "Rewarded", "countdown_over": true},
                                {"ad_click": "Rewarded/m_close"}, {"wait_ad": "Rewarded", "open": false},
                                {"wait_page": "PageTips"}, {"quit": 0}])",
                true, level),
            0)
      << log;
  EXPECT_NE(readAll(prefs).find("\"Tips_1\""), std::string::npos) << readAll(prefs);
}

TEST_F(HouseAdsRun, ScreenshotsInAWindowShowTheOverlays) {
  if (env("DISPLAY").empty()) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
  ASSERT_EQ(run(scriptFile("screenshots.json"), /*headless=*/false), 0) << log;
  const fs::path keep = env("INKWAY_E2E_SHOTS");
  struct Shot {
    const char* file;
    float x, y;     // where to sample, fractions of the picture from the top left
    float r, g, b;  // the colour expected there
  };
  const Shot shots[] = {
      {"interstitial.png", 0.5f, 0.55f, 0.24f, 0.48f, 0.85f},     // the blue card
      {"rewarded.png", 0.5f, 0.75f, 0.24f, 0.48f, 0.85f},         // the blue video
      {"rewarded_done.png", 0.87f, 0.045f, 0.25f, 0.72f, 0.42f},  // the green close button
      {"fullscreen.png", 0.5f, 0.75f, 0.91f, 0.45f, 0.29f},       // the orange video
      {"opening.png", 0.5f, 0.9f, 1.0f, 0.95f, 0.86f},            // the cream splash
      {"banner.png", 0.5f, 0.99f, 0.18f, 0.23f, 0.31f},           // the strip at the bottom
  };
  for (const Shot& s : shots) {
    auto png = host::render::readPng((dir / "shots" / s.file).string());
    ASSERT_TRUE(png.has_value()) << s.file;
    if (!keep.empty()) fs::copy_file(dir / "shots" / s.file, keep / s.file, fs::copy_options::overwrite_existing);
    const auto p = png->pixel(static_cast<int>(s.x * static_cast<float>(png->width)),
                              static_cast<int>(s.y * static_cast<float>(png->height)));
    EXPECT_NEAR(p.r, s.r, 0.06f) << s.file;
    EXPECT_NEAR(p.g, s.g, 0.06f) << s.file;
    EXPECT_NEAR(p.b, s.b, 0.06f) << s.file;
  }
}

}  // namespace
