// The platform bridges: the legal documents' addresses and their encoding, the store-login bridge reached by
// platform messages, and the activity calls, against the host's real activity bridge with a recording activity.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "game/platform/AndroidMgr.h"
#include "game/platform/PlatHelper.h"
#include "game/platform/ysdkscript.h"
#include "game/resources/ConstantDataMgr.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/platform/activity.h"
#include "host/platform/messages.h"
#include "tests/support/quiet_log.h"

namespace {

TEST(PlatHelper, EveryByteIsWrittenAsTwoUpperCaseHexDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"ab", "%61%62"},
      {"测", "%E6%B5%8B"},
      {"\n", "%0A"},  // two digits: "%A" is a broken escape to every decoder
      {"a b&c", "%61%20%62%26%63"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(PlatHelper::get_uft8(text), encoded) << text;
}

TEST(PlatHelper, TheAddressesCarryTheBuildsNamesOnTheChosenHost) {
  PlatHelper::Reset();
  // The build's settings are the built-in resource written from content/build/PlatHelper.json.
  const auto text = host::content::resources().text("build/PlatHelper");
  ASSERT_TRUE(text) << "build/PlatHelper is missing from " << host::content::runtimeDir();
  const nlohmann::json built = nlohmann::json::parse(*text);
  PlatHelper* p = PlatHelper::ins();
  EXPECT_EQ(PlatHelper::companynamefull, built["companynamefull"]);
  EXPECT_EQ(PlatHelper::softname, built["softname"]);
  EXPECT_EQ(PlatHelper::minyear, 4);
  const std::string company = PlatHelper::get_uft8(*PlatHelper::companynamefull);
  // Without a host setting the documents are the legal/ tree beside the game.
  EXPECT_EQ(p->privacyUrl,
            PlatHelper::DefaultHost() + "/kxAppCommon/privacy.html?company=" + company + "&app_name=" + company);
  EXPECT_EQ(PlatHelper::DefaultHost().rfind("file:///", 0), 0u);

  PlatHelper::SetHostOverride("http://127.0.0.1:8780/");
  p = PlatHelper::ins();
  EXPECT_EQ(p->privacyUrl,
            "http://127.0.0.1:8780/kxAppCommon/privacy.html?company=" + company + "&app_name=" + company);
  EXPECT_EQ(p->agreementUrl,
            "http://127.0.0.1:8780/app/common/agreement.html?app_name=" + PlatHelper::get_uft8(*PlatHelper::softname));
  EXPECT_FALSE(p->IsMidLiuHai());

  std::vector<std::string> opened;
  PlatHelper::openWebPage = [&](const std::string& url) { opened.push_back(url); };
  p->OnYinSiClick();
  p->OnUserClick();
  EXPECT_EQ(opened, (std::vector<std::string>{p->privacyUrl, p->agreementUrl}));
  PlatHelper::openWebPage = nullptr;
  inkway_test::QuietLog log;
  p->OnUserClick();  // unwired: said, nothing else
  EXPECT_TRUE(log.contains("no web view page to open"));
  PlatHelper::Reset();
}

// An activity that writes down each method it is asked to run.
class RecordingActivity : public host::platform::Activity {
 public:
  explicit RecordingActivity(std::vector<std::string>& calls, std::mutex& mutex) : m_calls(calls), m_mutex(mutex) {}
  std::optional<host::platform::ActivityAnswer> invoke(const std::string& method,
                                                       const std::vector<std::string>& args) override {
    std::lock_guard lock(m_mutex);
    std::string line = method;
    for (const std::string& a : args) line += " " + a;
    m_calls.push_back(line);
    if (method == "GetAndroidVersion") return int32_t(33);
    return host::platform::ActivityAnswer{};
  }

 private:
  std::vector<std::string>& m_calls;
  std::mutex& m_mutex;
};

class Bridges : public ::testing::Test {
 protected:
  Bridges() {
    AndroidMgr::Reset();
    engine.createNode("ysdkscript")->addComponent<ysdkscript>();
    engine.runFrame();
  }
  ~Bridges() override {
    ConstantDataMgr::realName = 0;
    AndroidMgr::Reset();
  }
  std::vector<std::string> calls() {
    bridge.waitForUiThread();
    std::lock_guard lock(mutex);
    return recorded;
  }

  std::vector<std::string> recorded;
  std::mutex mutex;
  host::Engine engine;
  host::platform::PlatformMessages& messages = engine.add<host::platform::PlatformMessages>();
  host::platform::ActivityBridge& bridge =
      engine.add<host::platform::ActivityBridge>(std::make_unique<RecordingActivity>(recorded, mutex));
};

TEST_F(Bridges, TheStoreLoginStartsOnlyWithTheRealNameSwitchOnAndTheOtherMessagesReachTheActivity) {
  ASSERT_NE(ysdkscript::ins, nullptr);
  ConstantDataMgr::realName = 0;
  messages.post("ysdkscript", "initysdk", "");
  engine.runFrame();
  EXPECT_EQ(calls(), std::vector<std::string>{});

  ConstantDataMgr::realName = 1;
  messages.post("ysdkscript", "initysdk", "");
  messages.post("ysdkscript", "showMessage", "已保存");
  inkway_test::QuietLog log;
  messages.post("ysdkscript", "ysdkloginsuc", "token-ignored");
  engine.runFrame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"YSDKApiinit", "showToast 已保存"}));
  EXPECT_TRUE(log.contains("ysdk登陆成功！！！"));

  messages.post("ysdkscript", "exitapp", "");
  engine.runFrame();
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(Bridges, TheKeyboardCallsArePostedAndTheVersionIsAskedDirectly) {
  AndroidMgr* m = AndroidMgr::Ins();
  EXPECT_EQ(m->activity, &bridge);
  EXPECT_EQ(m->GetAndroidVersion(), 33);
  m->OpenJianPan(nullptr);
  m->HideJianPan();
  EXPECT_EQ(calls(), (std::vector<std::string>{"GetAndroidVersion", "OpenJianPan", "HideJianPan"}));
}

}  // namespace
