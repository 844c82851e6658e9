#include <gtest/gtest.h>

#include <filesystem>

#include "game/audio/VibrationController.h"
#include "host/core/engine.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "host/io/prefs.h"
#include "host/platform/haptics.h"
#include "tests/support/game_services.h"

namespace fs = std::filesystem;
using host::platform::Haptic;

namespace {

/// A headless game with its own app data folder; "restart" starts over on the same folder, as a new process would.
struct Vibration : ::testing::Test {
  fs::path dir;
  std::unique_ptr<host::Engine> engine;
  std::vector<bool> told;  // what ShakeMute listeners heard
  DelegateMgr::OnePrarm<bool>::Callback listener = [this](bool on) { told.push_back(on); };

  void SetUp() override {
    dir = fs::temp_directory_path() / ("inkway-vibration-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    host::io::setDataDir(dir.string());
    VibrationController::ShakeMute += listener;
    boot();
  }
  void TearDown() override {
    VibrationController::ShakeMute -= listener;
    engine.reset();
    host::io::setDataDir("");
    fs::remove_all(dir);
  }
  /// A fresh engine whose boot node carries the controller; runs the first frame (the controller starts).
  VibrationController* boot() {
    engine = std::make_unique<host::Engine>();
    inkway_test::addGameServices(*engine);
    VibrationController::isVibrate = false;  // the value of a fresh process
    auto* c = engine->createNode("Boot")->addComponent<VibrationController>();
    engine->runFrame();
    host::platform::haptics().clearPlayed();
    return c;
  }
  void restart() {
    engine.reset();
    host::io::setDataDir(dir.string() + "-elsewhere");  // drops the preferences held in memory ...
    host::io::setDataDir(dir.string());                 // ... and reads them again from the file
    fs::remove_all(dir.string() + "-elsewhere");
    told.clear();
    boot();
  }
  std::string prefsFile() const { return host::io::readFile((dir / "prefs.json").string()).value_or(""); }
};

}  // namespace

TEST_F(Vibration, FirstStartReadsTheSwitchAsOnAndTellsTheListeners) {
  EXPECT_TRUE(VibrationController::vibrate());
  EXPECT_EQ(told, std::vector<bool>{true});
  EXPECT_FALSE(host::io::prefs().has(VibrationController::ISVIBRATE));  // reading writes nothing

  VibrationController::instance.get()->Impact(HapticPattern::LightImpact);
  ASSERT_EQ(host::platform::haptics().played().size(), 1u);
  EXPECT_EQ(host::platform::haptics().played()[0].pattern, Haptic::LightImpact);
}

TEST_F(Vibration, SwitchingOffIsWrittenAtOnceAndSurvivesARestart) {
  VibrationController::vibrate(false);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  EXPECT_NE(prefsFile().find("\"ISVIBRATE\":0"), std::string::npos) << prefsFile();  // before the frame ends

  restart();
  EXPECT_FALSE(VibrationController::vibrate());
  EXPECT_EQ(told, std::vector<bool>{false});
  VibrationController::instance.get()->Impact(HapticPattern::Failure);
  EXPECT_TRUE(host::platform::haptics().played().empty());

  VibrationController::vibrate(true);
  restart();
  EXPECT_TRUE(VibrationController::vibrate());
}

TEST_F(Vibration, WritingTheValueItHasChangesNothing) {
  told.clear();
  VibrationController::vibrate(true);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(host::io::prefs().has(VibrationController::ISVIBRATE));
  EXPECT_FALSE(fs::exists(dir / "prefs.json"));
}

TEST_F(Vibration, ASecondControllerRemovesItselfAndTheFirstStays) {
  VibrationController* first = VibrationController::instance.get();
  const int held = host::platform::haptics().initializeCount();
  auto* second = engine->createNode("Extra")->addComponent<VibrationController>();
  host::Weak<VibrationController> weakSecond(second);
  EXPECT_EQ(host::platform::haptics().initializeCount(), held + 1);
  told.clear();
  engine->runFrame();
  EXPECT_FALSE(weakSecond);
  EXPECT_EQ(VibrationController::instance.get(), first);
  EXPECT_TRUE(told.empty());  // the duplicate never started
  EXPECT_EQ(host::platform::haptics().initializeCount(), held);
}

TEST_F(Vibration, GetShakeStateReadsThePreferenceAgain) {
  host::io::prefs().setInt(VibrationController::ISVIBRATE, 0);  // changed behind the controller's back
  told.clear();
  VibrationController::GetShakeState();
  EXPECT_FALSE(VibrationController::vibrate());
  EXPECT_EQ(told, (std::vector<bool>{false, false}));  // once for the change, once for the read
}
