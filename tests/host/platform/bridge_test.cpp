// The platform facilities the game reaches through the host: the device identifier, the activity bridge with its
// UI thread, and messages from the platform delivered at the start of a frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <thread>

#include "host/core/component.h"
#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/platform/activity.h"
#include "host/platform/device_id.h"
#include "host/platform/messages.h"
#include "tests/support/quiet_log.h"

namespace fs = std::filesystem;
using namespace host::platform;

namespace {

struct TempDir {
  TempDir() {
    path = fs::temp_directory_path() / ("inkway-platform-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

TEST(DeviceIdentifier, IsAnAppScopedHashOfTheMachineIdNeverTheIdItself) {
  TempDir dir;
  const std::string machineId = "0123456789abcdef0123456789abcdef";
  std::ofstream(dir.path / "machine-id") << machineId << "\n";
  const std::string id = deviceIdentifierFrom((dir.path / "machine-id").string(), (dir.path / "keep").string());
  EXPECT_EQ(id.size(), 32u);
  EXPECT_NE(id, machineId);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Stable for the machine, different for another machine, and nothing kept on disk.
  EXPECT_EQ(deviceIdentifierFrom((dir.path / "machine-id").string(), (dir.path / "keep").string()), id);
  std::ofstream(dir.path / "other") << "fedcba9876543210fedcba9876543210\n";
  EXPECT_NE(deviceIdentifierFrom((dir.path / "other").string(), (dir.path / "keep").string()), id);
  EXPECT_FALSE(fs::exists(dir.path / "keep" / "device-id"));
}

TEST(DeviceIdentifier, WithoutAUsableMachineIdARandomOneIsKeptInTheDataFolder) {
  TempDir dir;
  for (const char* content : {"", "not-a-machine-id"}) {
    SCOPED_TRACE(content);
    fs::remove_all(dir.path / "keep");
    std::ofstream(dir.path / "machine-id") << content;
    const std::string id = deviceIdentifierFrom((dir.path / "machine-id").string(), (dir.path / "keep").string());
    EXPECT_EQ(id.size(), 32u);
    ASSERT_TRUE(fs::exists(dir.path / "keep" / "device-id"));
    EXPECT_EQ(deviceIdentifierFrom((dir.path / "missing").string(), (dir.path / "keep").string()), id);
  }
}

// An activity that records the thread and order of its calls.
class RecordingActivity final : public Activity {
 public:
  std::optional<ActivityAnswer> invoke(const std::string& method, const std::vector<std::string>& args) override {
    if (method == "slow") release.wait();  // held until the test lets it go
    std::lock_guard lock(mutex);
    if (method != "slow" && method != "record") return std::nullopt;
    calls.push_back(args.empty() ? method : args[0]);
    threads.push_back(std::this_thread::get_id());
    return ActivityAnswer{};
  }
  std::latch release{1};
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
};

TEST(ActivityBridge, PostedCallsRunInOrderOnOneUiThreadAndReturnAtOnce) {
  auto owned = std::make_unique<RecordingActivity>();
  RecordingActivity& activity = *owned;
  ActivityBridge bridge(std::move(owned));
  bridge.runOnUiThread("slow", {"first"});
  for (int i = 0; i < 5; ++i) bridge.runOnUiThread("record", {std::to_string(i)});
  {
    // The slow first call is still held on the UI thread: posting did not wait for it.
    std::lock_guard lock(activity.mutex);
    EXPECT_TRUE(activity.calls.empty());
  }
  activity.release.count_down();
  bridge.waitForUiThread();
  std::lock_guard lock(activity.mutex);
  EXPECT_EQ(activity.calls, (std::vector<std::string>{"first", "0", "1", "2", "3", "4"}));
  for (const auto& t : activity.threads) {
    EXPECT_EQ(t, activity.threads[0]);
    EXPECT_NE(t, std::this_thread::get_id());
  }
}

TEST(ActivityBridge, AnUnknownMethodIsLoggedAndTheBridgeCarriesOn) {
  inkway_test::QuietLog log;
  ActivityBridge bridge(std::make_unique<DesktopActivity>());
  EXPECT_EQ(bridge.callString("noSuchMethod"), "");
  EXPECT_EQ(bridge.callInt("noSuchMethod"), 0);
  bridge.runOnUiThread("noSuchMethodEither");
  bridge.waitForUiThread();
  EXPECT_TRUE(log.contains("activity: no method noSuchMethod"));
  EXPECT_TRUE(log.contains("activity: no method noSuchMethodEither"));
  EXPECT_EQ(bridge.callInt("GetAndroidVersion"), 0);
}

TEST(DesktopActivity, AnswersEveryMethodTheGameCalls) {
  inkway_test::QuietLog log;
  std::vector<PlatformMessage> toGame;
  std::mutex mutex;
  ActivityBridge bridge(std::make_unique<DesktopActivity>([&](std::string t, std::string m, std::string x) {
    std::lock_guard lock(mutex);
    toGame.push_back({t, m, x});
  }));
  // The phone's two identifiers: a desktop has neither.
  EXPECT_EQ(bridge.callString("getIdentifierForIdentifier"), "");
  EXPECT_EQ(bridge.callString("returnandrioid"), "");
  EXPECT_EQ(bridge.callInt("GetAndroidVersion"), 0);
  for (const char* m : {"OpenJianPan", "HideJianPan", "YSDKApiinit"}) bridge.runOnUiThread(m);
  bridge.runOnUiThread("showToast", {"已保存"});
  bridge.waitForUiThread();
  EXPECT_FALSE(log.contains("activity: no method"));
  EXPECT_TRUE(log.contains("activity: toast: 已保存"));
  std::lock_guard lock(mutex);
  ASSERT_EQ(toGame.size(), 1u);
  EXPECT_EQ(toGame[0].target, "ysdkscript");
  EXPECT_EQ(toGame[0].method, "ysdkloginsuc");
}

class Receiver final : public host::Component, public MessageReceiver {
 public:
  bool onPlatformMessage(const std::string& method, const std::string& text) override {
    if (method != "ScreenChange") return false;
    got.push_back({method, text, host::engine().time().frameCount});
    return true;
  }
  struct Got {
    std::string method, text;
    int64_t frame;
  };
  std::vector<Got> got;
};

TEST(PlatformMessages, ArriveOnTheMainThreadAtTheStartOfTheNextFrameInOrder) {
  host::Engine engine;
  auto& messages = engine.add<PlatformMessages>();
  host::Node* node = engine.createNode("ScreenNotifier");
  auto* receiver = node->addComponent<Receiver>();
  engine.runFrame();
  const int64_t posted = engine.time().frameCount;
  std::thread([&] {
    messages.post("ScreenNotifier", "ScreenChange", "120");
    messages.post("ScreenNotifier", "ScreenChange", "-12");
  }).join();
  EXPECT_TRUE(receiver->got.empty());
  engine.runFrame();
  ASSERT_EQ(receiver->got.size(), 2u);
  EXPECT_EQ(receiver->got[0].text, "120");
  EXPECT_EQ(receiver->got[1].text, "-12");
  EXPECT_EQ(receiver->got[0].frame, posted + 1);
}

TEST(PlatformMessages, NobodyToTakeOneIsLoggedAndDropped) {
  inkway_test::QuietLog log;
  host::Engine engine;
  auto& messages = engine.add<PlatformMessages>();
  host::Node* hidden = engine.createNode("Hidden");
  hidden->addComponent<Receiver>();
  hidden->setActive(false);
  engine.createNode("Plain");
  messages.post("Hidden", "ScreenChange", "1");
  messages.post("Plain", "ScreenChange", "1");
  messages.post("ScreenNotifier", "ScreenChange", "1");
  engine.runFrame();
  EXPECT_TRUE(log.contains("platform message Hidden.ScreenChange: no active node Hidden"));
  EXPECT_TRUE(log.contains("platform message Plain.ScreenChange: no component of Plain takes it"));
  EXPECT_TRUE(log.contains("platform message ScreenNotifier.ScreenChange: no active node"));
  EXPECT_EQ(messages.pending(), 0u);
}

}  // namespace
