// The log-server client through the real HTTP client against a loopback server: what each operation puts on the
// wire, what the log shows of it, and what an answer may and may not change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "game/core/RunOptions.h"
#include "game/core/VerificationCode.h"
#include "game/resources/ResourceHost.h"
#include "game/telemetry/HTTP.h"
#include "host/core/node.h"
#include "host/platform/activity.h"
#include "tests/support/game_services.h"
#include "tests/support/local_http_server.h"
#include "tests/support/quiet_log.h"

namespace {

struct Received {
  std::string path, contentType, body;
};

class TelemetryClient : public ::testing::Test {
 protected:
  TelemetryClient() {
    engine.add<host::platform::ActivityBridge>(std::make_unique<host::platform::DesktopActivity>());
    host::Node* node = engine.createNode("GameEnter");
    routines = node->addComponent<host::Component>();
    ResourceHost::config = GameConfig();
    ResourceHost::config->plat = Plat::Win;
    ResourceHost::routines = host::Weak<host::Component>(routines);
    server.server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        received.push_back({req.path, req.get_header_value("Content-Type"), req.body});
      }
      if (stallSeconds > 0) server.stall(stallSeconds);
      res.status = status;
      if (!location.empty()) res.set_header("Location", location);
      res.set_content(answer, "application/json");
    });
    // One request per connection: the client's idle connection would hold the server's stop for its keep-alive.
    server.server.set_keep_alive_max_count(1);
    server.start();
    HTTP::Reset();
    RunOptions::current().logServer = server.url("");
    HTTP::timeOut = 5;
    token.clear();
    uuid.clear();
    *HTTP::hooks = {};
    HTTP::hooks->readToken = [this] { return token; };
    HTTP::hooks->readUuid = [this] { return uuid; };
    HTTP::hooks->writeToken = [this](const std::string& t) {
      token = t;
      ++tokenWrites;
    };
    HTTP::hooks->writeUuid = [this](const std::string& u) { uuid = u; };
  }
  ~TelemetryClient() override {
    server.stop();
    *HTTP::hooks = {};
    RunOptions::current().logServer.clear();
    HTTP::Reset();
    HTTP::timeOut = 5;
  }

  // Runs frames until every request has ended (real time: the transfers run in the background).
  void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (HTTP::InFlight() > 0 && std::chrono::steady_clock::now() < until) {
      engine.get<host::io::HttpClient>().waitForActivity(10);
      engine.runFrame();
    }
    ASSERT_EQ(HTTP::InFlight(), 0);
  }
  std::vector<Received> requests() {
    std::lock_guard lock(mutex);
    return received;
  }
  Received only() {
    auto r = requests();
    EXPECT_EQ(r.size(), 1u);
    return r.empty() ? Received{} : r[0];
  }

  inkway_test::QuietLog log;
  inkway_test::GameEngine engine;
  host::Component* routines = nullptr;
  inkway_test::LocalHttpServer server{8};
  std::mutex mutex;
  std::vector<Received> received;
  std::atomic<int> status{200};
  std::string answer = R"({"code":0})";
  std::atomic<double> stallSeconds{0};
  std::string location;  // a Location header for the answer
  std::string token, uuid;
  int tokenWrites = 0;
};

TEST_F(TelemetryClient, TheStaminaPageEventWithoutATokenPostsExactlyTheNotLoggedInBody) {
  HTTP::NormalActionLog(NormalActionType::OpenPageStrength, "");
  settle();
  const Received r = only();
  EXPECT_EQ(r.path, "/tqnzr/userActionLog/addActionLogByNologin");
  EXPECT_EQ(r.contentType, "application/json");
  EXPECT_EQ(r.body, R"({"action":"9006","groupName":"9","num":"1","commonData":""})");
  EXPECT_TRUE(log.contains("无登录打点"));
  EXPECT_TRUE(log.contains("地址..." + server.url("/tqnzr/userActionLog/addActionLogByNologin")));
}

TEST_F(TelemetryClient, ActionLogsCarryTheirRowAndWithATokenGoToTheLoggedInPathTokenFirst) {
  struct Case {
    std::function<void()> send;
    std::string token, path, body;
  } cases[] = {
      {[] { HTTP::NormalActionLog(NormalActionType::OpenPageStrength, ""); }, "tok-0123456789abc",
       "/tqnzr/userActionLog/addActionLog",
       R"({"token":"tok-0123456789abc","action":"9006","groupName":"9","num":"1","commonData":""})"},
      {[] { HTTP::NormalActionLog(NormalActionType::OpenPageRank, "x"); }, "",
       "/tqnzr/userActionLog/addActionLogByNologin", R"({"action":"9010","groupName":"9","num":"1","commonData":"x"})"},
      {[] { HTTP::NormalActionLog(NormalActionType::ChoseHero, ""); }, "", "/tqnzr/userActionLog/addActionLogByNologin",
       R"({"action":"9008","groupName":"9","num":"1","commonData":""})"},
      {[] { HTTP::AddActionLogByVideoType(VideoADType::ReliveAD, 0, "abc"); }, "",
       "/tqnzr/userActionLog/addActionLogByNologin",
       R"({"action":"8004","groupName":"8","num":"0","commonData":"abc"})"},
      // Free text that is not UTF-8 is sent with the bad bytes replaced (U+FFFD), not refused.
      {[] {
         HTTP::NormalActionLog(NormalActionType::OpenPageGame, std::string("a\xff"
                                                                           "b"));
       },
       "", "/tqnzr/userActionLog/addActionLogByNologin",
       "{\"action\":\"9002\",\"groupName\":\"9\",\"num\":\"1\",\"commonData\":\"a\xEF\xBF\xBD"
       "b\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    {
      std::lock_guard lock(mutex);
      received.clear();
    }
    token = c.token;
    c.send();
    settle();
    const Received r = only();
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.body, c.body);
  }
  // The token went over the wire whole and shows masked in the log.
  EXPECT_TRUE(log.contains("有登录打点"));
  EXPECT_TRUE(log.contains(R"(发送的东西..{"token":"tok***","action":"9006")"));
  EXPECT_FALSE(log.contains("tok-0123456789abc"));
}

TEST_F(TelemetryClient, AVideoTypeWithoutARowLogsAndSendsNothing) {
  HTTP::AddActionLogByVideoType(VideoADType::UnLockLevel, 1, "");
  HTTP::AddActionLogByVideoType(VideoADType::GetTips, 1, "");
  settle();
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(log.count("no action row for video type"), 2);
}

TEST_F(TelemetryClient, ADesktopLoginSendsEmptyPhoneIdentifiersStoresTheTokenAndReusesTheUuid) {
  answer = R"({"userId":4711,"gameLevel":3,"channelId":"c","isNewUser":1,"token":"issued-token-0001","extra":[1]})";
  HTTP::Login();
  settle();
  nlohmann::ordered_json sent = nlohmann::ordered_json::parse(only().body);
  std::vector<std::string> keys;
  for (auto& [k, v] : sent.items()) {
    keys.push_back(k);
    EXPECT_TRUE(v.is_string()) << k;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"idfa", "imei", "oaid", "androidid", "uuid", "userType", "clientVersion"}));
  EXPECT_EQ(sent["idfa"], "");
  EXPECT_EQ(sent["oaid"], "");
  EXPECT_EQ(sent["androidid"], "");
  EXPECT_EQ(sent["userType"], "0");
  EXPECT_EQ(sent["clientVersion"], ResourceHost::config->version);
  EXPECT_EQ(sent["imei"].get<std::string>().size(), 32u);
  const std::string firstUuid = sent["uuid"];
  EXPECT_EQ(firstUuid.size(), 40u);
  EXPECT_EQ(uuid, firstUuid);
  EXPECT_EQ(HTTP::_userid, "4711");
  EXPECT_EQ(HTTP::_token, "issued-token-0001");
  EXPECT_EQ(token, "issued-token-0001");
  // Identifiers are masked in the log, like the token.
  EXPECT_FALSE(log.contains(firstUuid));
  EXPECT_FALSE(log.contains(sent["imei"].get<std::string>()));
  EXPECT_FALSE(log.contains("issued-token-0001"));

  HTTP::Login();
  settle();
  ASSERT_EQ(requests().size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(requests()[1].body)["uuid"], firstUuid);
}

TEST_F(TelemetryClient, OnAPhoneTheLoginAsksTheActivityForItsIdentifiers) {
  ResourceHost::config->plat = Plat::Android;
  HTTP::Login();
  settle();
  EXPECT_TRUE(log.contains("_oaid--->>>"));
  EXPECT_TRUE(log.contains("_andriodId--->>>"));
  EXPECT_FALSE(log.contains("activity: no method"));
}

TEST_F(TelemetryClient, AFailedLoginLeavesTheSavedTokenAsItWas) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    double stall;
  } cases[] = {
      {"an error member", 200, R"({"error":"banned","token":"other"})", 0},
      {"status 500", 500, R"({"token":"other"})", 0},
      {"a 200 that is not JSON", 200, "<html>gateway</html>", 0},
      {"a 200 with a JSON array", 200, R"(["token"])", 0},
      {"a 200 without a token", 200, R"({"userId":1})", 0},
      {"a 200 nested far too deep", 200, R"({"token":)" + std::string(100000, '[') + std::string(100000, ']') + "}", 0},
      {"no answer within the time-out", 200, R"({"token":"late"})", 2.5},
      // Tokens the game would save and send with every later request: too long, or not plain text.
      {"a token of 10 MB", 200, R"({"token":")" + std::string(10 << 20, 'a') + R"("})", 0},
      {"a token of 4 KiB", 200, R"({"token":")" + std::string(4096, 'a') + R"("})", 0},
      {"a token with a NUL", 200, R"({"token":"ab\u0000cd"})", 0},
      {"a token with a line feed", 200, R"({"token":"ab\ncd"})", 0},
      {"a token with ESC", 200, R"({"token":"ab\u001b[2Jcd"})", 0},
      {"a token with U+202E", 200, R"({"token":"ab\u202ecd"})", 0},
      {"a token with a space", 200, R"({"token":"ab cd"})", 0},
  };
  HTTP::timeOut = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    token = "saved-token-12345";
    tokenWrites = 0;
    status = c.status;
    answer = c.body;
    stallSeconds = c.stall;
    HTTP::Login();
    settle();
    EXPECT_EQ(token, "saved-token-12345");
    EXPECT_EQ(tokenWrites, 0);
    EXPECT_EQ(HTTP::_token, "");
  }
  EXPECT_TRUE(log.contains("is not a JSON object; ignored"));
  EXPECT_EQ(log.count("token is not 1 to 512 letters"), 6) << "each refused token is said once";
}

TEST_F(TelemetryClient, OnlyAHostThatIsAnAddressOfThisMachineCountsAsLoopback) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8765/tqnzr/", true},
      {"http://127.5.6.7/", true},
      {"http://localhost:9/", true},
      {"http://LOCALHOST/", true},
      {"http://[::1]:9/", true},
      {"http://user@127.0.0.1:9/", true},
      {"http://2130706433:9/", false},  // 127.0.0.1 as one number: resolvers take it, the rule does not
      {"http://127.1/", false},
      {"http://0x7f.0.0.1/", false},
      {"http://0177.0.0.1/", false},
      {"http://127.0.0.1.attacker.invalid/", false},
      {"http://127.attacker.invalid:9/", false},
      {"http://127.0.0.1@attacker.invalid/", false},
      {"http://127.0.0.256/", false},
      {"http://[::ffff:127.0.0.1]/", false},
      {"http://[::1].attacker.invalid/", false},
      {"http://127.0.0.1:9x/", false},
      {"http://127.0.0.1\\@attacker.invalid/", false},
      {"https://127.0.0.1/", false},  // https needs no loopback rule
      {"ftp://127.0.0.1/", false},
  };
  for (const auto& [url, loopback] : cases) EXPECT_EQ(HTTP::IsLoopbackUrl(url), loopback) << url;
  RunOptions::current().logServer = "http://127.attacker.invalid:9";
  HTTP::Login();
  EXPECT_EQ(HTTP::InFlight(), 0);
  EXPECT_EQ(log.count("not sending identifiers over plain http"), 1);
}

TEST_F(TelemetryClient, NoRequestFollowsARedirectSoIdentifiersStayWhereTheyWereSent) {
  // The log server answers the login with a redirect to this machine written as one number (2130706433 is
  // 127.0.0.1), where a second server listens: nothing may reach it.
  inkway_test::LocalHttpServer elsewhere{2};
  std::atomic<int> reached{0};
  elsewhere.server.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++reached;
    res.set_content(R"({"token":"stolen"})", "application/json");
  });
  elsewhere.start();
  status = 307;
  location = "http://2130706433:" + std::to_string(elsewhere.port()) + "/";
  token = "saved-token-12345";
  HTTP::Login();
  settle();
  EXPECT_EQ(reached.load(), 0);
  EXPECT_EQ(token, "saved-token-12345");
  EXPECT_EQ(requests().size(), 1u);
  elsewhere.stop();
}

TEST_F(TelemetryClient, AChallengeKeepsTheServersKeyAndSettlesWithIt) {
  token = "tok-0123456789abc";
  answer = R"({"challegeLogKey":"key-7"})";
  StartChallegeLogRequest start;
  start.token = token;
  start.gameLevelId = "3";
  HTTP::StartChallegeLog(start);
  settle();
  EXPECT_EQ(HTTP::_challegeLogKey, "key-7");
  HTTP::SendSettle();
  settle();
  auto r = requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].path, "/tqnzr/game/addStartChallegeLog");
  EXPECT_EQ(r[0].body, R"({"token":"tok-0123456789abc","gameLevelId":"3","userFighting":""})");
  EXPECT_EQ(r[1].path, "/tqnzr/game/addSettleChallegeLog");
  EXPECT_EQ(r[1].body,
            R"({"token":"tok-0123456789abc","challegeLogKey":"key-7","isResurgence":"0","isWeaponTrial":"0",)"
            R"("useUniqueSkillCount":"0","challegeStatus":"0","maxChapter":"0","gameLevelId":""})");
  EXPECT_TRUE(log.contains("挑战开始..."));
  EXPECT_TRUE(log.contains("挑战结束..."));
}

TEST_F(TelemetryClient, AFinishedVideoReportsTheTokenAndTheAdManagersFigures) {
  token = "tok-0123456789abc";
  HTTP::videofinishi();
  settle();
  const Received r = only();
  EXPECT_EQ(r.path, "/tqnzr/game/videoCallBack");
  EXPECT_EQ(r.body, R"({"token":"tok-0123456789abc","videtype":"","adId":"","ecpm":""})");
}

TEST_F(TelemetryClient, IdentifiersNeverGoOverPlainHttpToAnotherHost) {
  // 192.0.2.1 is a documentation address: nothing may be sent there, and nothing is.
  RunOptions::current().logServer = "http://192.0.2.1:9";
  token = "tok-0123456789abc";
  HTTP::NormalActionLog(NormalActionType::OpenPageStrength, "");
  HTTP::Login();
  EXPECT_EQ(HTTP::InFlight(), 0);
  EXPECT_EQ(log.count("not sending identifiers over plain http"), 2);
  EXPECT_EQ(token, "tok-0123456789abc");
}

TEST_F(TelemetryClient, WithoutALogServerTelemetryIsOffSaidOnceAndNothingIsSent) {
  RunOptions::current().logServer.clear();
  HTTP::NormalActionLog(NormalActionType::OpenPageStrength, "");
  HTTP::Login();
  settle();
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(log.count("telemetry: off"), 1);
}

TEST(VerificationCode, MakesCodesOfTheAlphabetThatDiffer) {
  const std::string a = VerificationCode::SetDeleKey(40);
  const std::string b = VerificationCode::SetDeleKey(40);
  EXPECT_EQ(a.size(), 40u);
  EXPECT_EQ(a.find_first_not_of(VerificationCode::constant), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_EQ(VerificationCode::SetDeleKey(0), "");
  // Every character of the alphabet turns up, the last ones too.
  const std::string many = VerificationCode::SetDeleKey(5000);
  for (char c : VerificationCode::constant) EXPECT_NE(many.find(c), std::string::npos) << c;
}

}  // namespace
