// End to end: the inkway executable reports to inkway-logd, both run as processes. The game's scripted steps send
// the stamina page's event and log the player in; inkway-logd's record shows what reached the wire and the save
// file shows what the login kept. inkway-logd's fault switches try the failed logins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/inkway_run.h"
#include "tests/support/process.h"
#include "tests/support/built_packs.h"

namespace fs = std::filesystem;
using inkway_test::env;
using inkway_test::readAll;
using Json = nlohmann::json;

namespace {

// A new player's save with a token, as a login would have left it.
std::string saveWithToken(const std::string& token) {
  return R"({"_token":")" + token +
         R"(","_uuid":"","playerId":1000001,"curLvId":1,"allLevel":1,"gold":0,"power":5,"musicMute":false,)"
         R"("soundMute":false,"skinIds":[],"strengthdata":{"nowstrength":5,"lastrecovetime":0,)"
         R"("infinitestrengthstarttime":0,"infinitevideotime":0}})";
}

const char* kActionLogScript = R"([
  {"wait_scene": "GameScene"},
  {"action_log": "OpenPageStrength", "commonData": "e2e-step"},
  {"wait_telemetry": true},
  {"quit": 0}
])";
const char* kLoginScript = R"([
  {"wait_scene": "GameScene"},
  {"telemetry_login": true},
  {"wait_telemetry": true},
  {"quit": 0}
])";

class Telemetry : public ::testing::Test {
 protected:
  Telemetry() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir = fs::temp_directory_path() / ("inkway-e2e-telemetry-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    // The content packs are on the device as a finished hot update leaves them, so the boot asks nothing.
    inkway_test::installPacks(fs::path(env("INKWAY_RUNTIME_DIR")) / "cdn", dir / "data");
  }
  ~Telemetry() override {
    logd.reset();
    fs::remove_all(dir);
  }

  // Starts inkway-logd on a free port with `fault`; false when it did not come up.
  bool startLogd(const std::string& fault = "none") {
    logd = std::make_unique<inkway_test::BackgroundProgram>(
        std::vector<std::string>{env("INKWAY_RUNTIME_DIR") + "/inkway-logd", "--port", "0", "--port-file",
                                 (dir / "port").string(), "--record", (dir / "requests.jsonl").string(), "--fault",
                                 fault, "--late-seconds", "8"},
        inkway_test::ProgramOutput{(dir / "logd.txt").string(), "", true});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "port") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(dir / "port")) return false;
    port = std::stoi(readAll(dir / "port"));
    return true;
  }

  int runGame(const std::string& script) {
    std::ofstream(dir / "script.json") << script;
    return inkway_test::runInkway(
        {"--headless", "--log-server", "http://127.0.0.1:" + std::to_string(port), "--script",
         (dir / "script.json").string(), "--data-dir", (dir / "data").string(), "--frames", "400000"},
        dir / "log.txt", log);
  }

  // inkway-logd's record, one JSON object a request.
  // What inkway-logd recorded, only the requests whose record contains `mark` (the home page's stamina offer opens
  // the stamina page, whose own action log may or may not have gone out before a script quits).
  std::vector<Json> records(const std::string& mark) {
    std::vector<Json> out;
    std::istringstream in(readAll(dir / "requests.jsonl"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line.find(mark) != std::string::npos) out.push_back(Json::parse(line));
    return out;
  }
  Json save() { return Json::parse(readAll(dir / "data" / "playerData.json")); }

  fs::path dir;
  std::unique_ptr<inkway_test::BackgroundProgram> logd;
  int port = 0;
  std::string log;
};

TEST_F(Telemetry, TheStaminaPageEventGoesToTheNotLoggedInPathThenWithTheSavedTokenToTheLoggedInOne) {
  ASSERT_TRUE(startLogd()) << readAll(dir / "logd.txt");
  ASSERT_EQ(runGame(kActionLogScript), 0) << log;
  std::vector<Json> r = records("e2e-step");
  ASSERT_EQ(r.size(), 1u) << readAll(dir / "requests.jsonl");
  EXPECT_EQ(r[0]["method"], "POST");
  EXPECT_EQ(r[0]["path"], "/tqnzr/userActionLog/addActionLogByNologin");
  EXPECT_EQ(r[0]["headers"]["Content-Type"], "application/json");
  EXPECT_EQ(r[0]["body"], R"({"action":"9006","groupName":"9","num":"1","commonData":"e2e-step"})");
  EXPECT_NE(readAll(dir / "logd.txt").find("POST /tqnzr/userActionLog/addActionLogByNologin -> 200"),
            std::string::npos);

  const std::string token = "e2e-token-5f3a9c1d7b";
  std::ofstream(dir / "data" / "playerData.json", std::ios::trunc) << saveWithToken(token);
  ASSERT_EQ(runGame(kActionLogScript), 0) << log;
  r = records("e2e-step");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1]["path"], "/tqnzr/userActionLog/addActionLog");
  EXPECT_EQ(r[1]["headers"]["Content-Type"], "application/json");
  EXPECT_EQ(r[1]["body"],
            R"({"token":")" + token + R"(","action":"9006","groupName":"9","num":"1","commonData":"e2e-step"})");
  // The game's log shows the token masked, never whole.
  EXPECT_NE(log.find(R"(发送的东西..{"token":"e2e***","action":"9006")"), std::string::npos) << log;
  EXPECT_EQ(log.find(token), std::string::npos) << log;
}

TEST_F(Telemetry, ALoginStoresTheTokenInTheSaveAndTheNextLoginReusesTheUuid) {
  ASSERT_TRUE(startLogd()) << readAll(dir / "logd.txt");
  ASSERT_EQ(runGame(kLoginScript), 0) << log;
  std::vector<Json> r = records("userLoginImei");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["path"], "/tqnzr/common/userLoginImei");
  const Json sent = Json::parse(r[0]["body"].get<std::string>());
  const std::string uuid = sent["uuid"];
  EXPECT_EQ(uuid.size(), 40u);
  EXPECT_EQ(sent["userType"], "0");
  EXPECT_EQ(sent["oaid"], "");
  EXPECT_EQ(sent["androidid"], "");
  Json first = save();
  EXPECT_EQ(first["_uuid"], uuid);
  const std::string token = first["_token"];
  EXPECT_EQ(token.rfind("logd-", 0), 0u) << token;
  EXPECT_EQ(log.find(token), std::string::npos) << log;
  EXPECT_EQ(log.find(uuid), std::string::npos) << log;

  ASSERT_EQ(runGame(kLoginScript), 0) << log;
  r = records("userLoginImei");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(Json::parse(r[1]["body"].get<std::string>())["uuid"], uuid);
  EXPECT_EQ(save()["_uuid"], uuid);
  EXPECT_NE(save()["_token"], token);  // each login issues a new token, and the save keeps the newest
}

TEST_F(Telemetry, WithoutALogServerTheGameSaysOnceThatTelemetryIsOffAndPlatformMessagesStillArrive) {
  std::ofstream(dir / "script.json") << R"([
    {"wait_scene": "GameScene"},
    {"action_log": "OpenPageStrength"},
    {"action_log": "OpenPageRank"},
    {"platform_message": {"target": "GameEnter", "method": "ysdkloginsuc", "text": "ok"}},
    {"frames": 2},
    {"quit": 0}
  ])";
  // No server named, and "none" named.
  for (const std::vector<std::string>& server :
       {std::vector<std::string>{}, std::vector<std::string>{"--log-server", "none"}}) {
    std::vector<std::string> args{
        "--headless", "--script", (dir / "script.json").string(), "--data-dir", (dir / "data").string(),
        "--frames",   "400000"};
    args.insert(args.end(), server.begin(), server.end());
    ASSERT_EQ(inkway_test::runInkway(args, dir / "log.txt", log), 0) << log;
    EXPECT_EQ(inkway_test::count(log, "telemetry: off"), 1) << log;
    EXPECT_EQ(log.find("地址..."), std::string::npos) << log;
  }
  // The boot node has no component that takes the message: it arrived, and says so.
  EXPECT_NE(log.find("platform message GameEnter.ysdkloginsuc: no component of GameEnter takes it"), std::string::npos)
      << log;
}

TEST_F(Telemetry, ATelemetryStepThatDoesNotCheckOutIsAUsageError) {
  for (const char* step : {R"({"action_log": "OpenPageNowhere"})", R"({"wait_telemetry": true, "seconds": 0})",
                           R"({"platform_message": {"method": "m"}})"}) {
    SCOPED_TRACE(step);
    std::ofstream(dir / "script.json", std::ios::trunc) << "[" << step << "]";
    EXPECT_EQ(inkway_test::runInkway(
                  {"--headless", "--script", (dir / "script.json").string(), "--data-dir", (dir / "data").string()},
                  dir / "log.txt", log),
              2)
        << log;
  }
}

class FailedLogin : public Telemetry, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedLogin, LeavesTheSavedTokenAsItWas) {
  ASSERT_TRUE(startLogd(GetParam())) << readAll(dir / "logd.txt");
  std::ofstream(dir / "data" / "playerData.json", std::ios::trunc) << saveWithToken("saved-token-before");
  ASSERT_EQ(runGame(kLoginScript), 0) << log;
  const std::vector<Json> r = records("userLoginImei");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["path"], "/tqnzr/common/userLoginImei");
  EXPECT_EQ(save()["_token"], "saved-token-before");
}

// "late" answers after 8 s, past the game's 5 s time-out.
INSTANTIATE_TEST_SUITE_P(Faults, FailedLogin, ::testing::Values("error", "500", "not-json", "late"));

}  // namespace
