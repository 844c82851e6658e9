// Loading the configuration tables: from a real HTTP server on 127.0.0.1 (with failures and the retry box), from
// the build's own resources, and into the constants.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "game/ads/AdMgr.h"
#include "game/app/GameWiring.h"
#include "game/flow/GameMgr.h"
#include "game/resources/ConfigMgr.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/http.h"
#include "tests/support/game_services.h"
#include "tests/support/local_http_server.h"
#include "tests/support/quiet_log.h"

namespace {

const char* kTable = R"([{"Id":"palyEnergyCs","value":"6"},{"Id":"palyEnergyMax","value":"7"},
  {"Id":"tlRecover","value":"120"},{"Id":"realName","value":"0"},{"Id":"infiniteEnergyVideo","value":"2"},
  {"Id":"endAdv","value":"0"},{"Id":"insertAdvCd","value":"45.5"},{"Id":"MaxLeave","value":"9"}])";

// The message box as the loader sees it: remembers what it was opened with.
class RecordingBox : public PageBase {
 public:
  void PageOpen(const PageParams& params) override {
    PageBase::PageOpen(params);
    ++opened;
    title = ParamAt<std::string>(params, 0);
    message = ParamAt<std::string>(params, 1);
    ok = ParamAt<CallBack>(params, 2);
    cancel = ParamAt<CallBack>(params, 3);
  }
  int opened = 0;
  std::string title, message;
  CallBack ok, cancel;
};

class ConfigTables : public ::testing::Test {
 protected:
  // Stops the server first: its handlers use members that are destroyed before it.
  ~ConfigTables() override { server.stop(); }

  // The game's one constants manager keeps the first row of each key it reads: each case starts without rows, so
  // the table it loads is the one it reads back whatever ran before it.
  static void forgetConstants() {
    ConstantDataMgr::Instance()->datas.clear();
    ConstantDataMgr::Instance()->datasDic.clear();
  }
  void SetUp() override {
    ConfigMgr::ResetForTests();
    forgetConstants();
    wireGameServices();  // the retry question goes to the message box, as in the game
    host::Node* boot = engine.createNode("Boot");
    game = boot->addComponent<GameMgr>();
    gui = boot->addComponent<MainGuiMgr>();
    gui->Init();
    host::Node* boxNode = boot->createChild("PageWanted");
    box = boxNode->addComponent<RecordingBox>();
    boxNode->setActive(false);

    server.server.Get("/gmvrt_kiln/tstgame_android_2.0.0/constant.json",
                      [this](const httplib::Request&, httplib::Response& res) {
                        if (failuresLeft-- > 0) {
                          res.status = 500;
                          return;
                        }
                        res.set_content(kTable, "application/json");
                      });
    // One request per connection: the game's process-wide HTTP client keeps connections open, and the server would
    // otherwise wait out their keep-alive time when it stops.
    server.server.set_keep_alive_max_count(1);
    server.start();
    game->gameConfig.plat = Plat::Android;
    game->gameConfig.gameKey = "tstgame";
    game->gameConfig.version = "2.0.0";
    game->gameConfig.configTable = server.url("/gmvrt_kiln/{0}_{1}_{2}/");
    game->UseGameConfig();
  }
  void TearDown() override {
    ConfigMgr::ResetForTests();
    forgetConstants();
  }

  /// Runs frames until `done`, giving the server up to ten seconds of wall time to answer.
  void runUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      engine.runFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  inkway_test::GameEngine engine;
  inkway_test::LocalHttpServer server;
  std::atomic<int> failuresLeft{0};
  GameMgr* game = nullptr;
  MainGuiMgr* gui = nullptr;
  RecordingBox* box = nullptr;
  inkway_test::QuietLog log;
};

TEST_F(ConfigTables, ConstantsComeFromTheObjectStorageTable) {
  ConstantDataMgr::Instance()->palyEnergyMax = 0;
  ConfigMgr::Instance()->Init();
  EXPECT_TRUE(log.contains("配置路径:" + server.url("/gmvrt_kiln/tstgame_android_2.0.0/{0}.json")));
  int loaded = 0;
  ConfigMgr::Instance()->LoadConfig([&] { ++loaded; });
  runUntil([&] { return loaded > 0; });
  ASSERT_EQ(loaded, 1);
  const ConstantDataMgr& k = *ConstantDataMgr::Instance();
  EXPECT_EQ(k.palyEnergyMax, 7);
  EXPECT_EQ(k.tlRecover, 120);
  EXPECT_FLOAT_EQ(k.insertAdvCd, 45.5f);
  EXPECT_EQ(k.MaxLeave, 9);
  EXPECT_EQ(box->opened, 0);
}

TEST_F(ConfigTables, ASecondLoadWhileTheFirstRunsAnswersAtOnce) {
  ConfigMgr::Instance()->Init();
  int first = 0, second = 0;
  ConfigMgr::Instance()->LoadConfig([&] { ++first; });
  ConfigMgr::Instance()->LoadConfig([&] { ++second; });
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
  runUntil([&] { return first > 0; });
  EXPECT_EQ(first, 1);
}

TEST_F(ConfigTables, FailedDownloadAsksAndOkFetchesTheSameTableAgain) {
  failuresLeft = 2;
  ConfigMgr::Instance()->Init();
  int loaded = 0;
  ConfigMgr::Instance()->LoadConfig([&] { ++loaded; });
  for (int attempt = 1; attempt <= 2; ++attempt) {
    runUntil([&] { return box->opened == attempt; });
    ASSERT_EQ(box->opened, attempt);
    EXPECT_EQ(box->title, "提示");
    EXPECT_EQ(box->message, "网络问题,请检查网络!");
    EXPECT_EQ(ConfigMgr::Instance()->curCol, 1);  // the slot stays taken while the box is up
    gui->CloseUI(UIType::PageWanted);
    box->ok();
  }
  EXPECT_TRUE(log.contains("网络请求失败:HTTP status 500/url:" +
                           server.url("/gmvrt_kiln/tstgame_android_2.0.0/constant.json")));
  runUntil([&] { return loaded > 0; });
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(ConstantDataMgr::Instance()->palyEnergyCs, 6);
}

TEST_F(ConfigTables, NetworkErrorAsksAndCancelQuitsTheGame) {
  game->gameConfig.configTable = "http://127.0.0.1:1/gmvrt_kiln/{0}_{1}_{2}/";  // nothing listens there
  game->UseGameConfig();
  ConfigMgr::Instance()->Init();
  bool loaded = false;
  ConfigMgr::Instance()->LoadConfig([&] { loaded = true; });
  runUntil([&] { return box->opened > 0; });
  ASSERT_EQ(box->opened, 1);
  EXPECT_TRUE(log.contains("网络请求失败:"));
  EXPECT_TRUE(log.contains("/url:http://127.0.0.1:1/gmvrt_kiln/tstgame_android_2.0.0/constant.json"));
  box->cancel();
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 0);
  EXPECT_FALSE(loaded);
}

// Object storage that never answers: the GET times out (the client's setting) and the boot shows the retry box
// instead of waiting for ever with nothing on screen.
TEST_F(ConfigTables, AServerThatNeverAnswersGivesTheRetryBox) {
  inkway_test::SilentServer silent;
  host::io::http().setTimeouts({.getSeconds = 1, .postSeconds = 1});
  game->gameConfig.configTable = silent.url("/gmvrt_kiln/{0}_{1}_{2}/");
  game->UseGameConfig();
  ConfigMgr::Instance()->Init();
  ConfigMgr::Instance()->LoadConfig([] {});
  runUntil([&] { return box->opened > 0; });
  ASSERT_EQ(box->opened, 1);
  EXPECT_EQ(box->message, "网络问题,请检查网络!");
  EXPECT_TRUE(log.contains("/url:" + silent.url("/gmvrt_kiln/tstgame_android_2.0.0/constant.json")));
  EXPECT_TRUE(log.contains("too slow")) << "silent for the setting, not refused";
}

// A constants table whose bytes never end (each arrives in time, so no time-out ends it): past the table limit the
// load fails and the boot shows the retry box, instead of growing without bound.
TEST_F(ConfigTables, AnEndlessTableIsAFailedLoadNotAGrowingOne) {
  server.server.Get("/endless/tstgame_android_2.0.0/constant.json", [this](const httplib::Request&,
                                                                           httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
      const std::string chunk = offset == 0 ? "[" : std::string(65536, ' ');
      return !server.stopping && sink.write(chunk.data(), chunk.size());
    });
  });
  game->gameConfig.configTable = server.url("/endless/{0}_{1}_{2}/");
  game->UseGameConfig();
  ConfigMgr::Instance()->Init();
  ConfigMgr::Instance()->LoadConfig([] {});
  runUntil([&] { return box->opened > 0; });
  ASSERT_EQ(box->opened, 1);
  EXPECT_TRUE(log.contains("网络请求失败:the answer is larger than 1048576 bytes"));
}

TEST_F(ConfigTables, WinBuildReadsTheTableBuiltIntoTheGame) {
  game->gameConfig.plat = Plat::Win;
  game->UseGameConfig();
  ConfigMgr::Instance()->Init();
  EXPECT_EQ(ConfigMgr::configPlatPath, "Json/{0}");
  bool loaded = false;
  ConfigMgr::Instance()->LoadConfig([&] { loaded = true; });
  runUntil([&] { return loaded; });
  ASSERT_TRUE(loaded);
  // The rows of the build's own table, content/tables/constant.json (the game's one manager keeps the first row
  // of each key for good, so the rows just read are looked at directly).
  std::map<std::string, std::string> rows;
  for (const ConstantData& row : ConstantDataMgr::Instance()->GetAllDatas()) rows[row.Id] = row.value;
  EXPECT_EQ(rows["palyEnergyMax"], "5");
  EXPECT_EQ(rows["tlRecover"], "300");
  EXPECT_EQ(rows.size(), 8u);
}

// A fresh manager per case: the game's one instance keeps its first rows for good.
TEST(ConstantTable, MissingOrBadConstantKeepsTheBuildsValueAndSaysWhich) {
  inkway_test::QuietLog log;
  ConstantDataMgr k;
  k.InitJson(nlohmann::json::parse(R"([{"Id":"palyEnergyCs","value":"4"},{"Id":"palyEnergyMax","value":"lots"},
      {"Id":"tlRecover","value":" 90 "},{"Id":"realName","value":"0"},{"Id":"infiniteEnergyVideo","value":"3"},
      {"Id":"endAdv","value":"1"},{"Id":"insertAdvCd","value":"30"}])"));
  EXPECT_EQ(k.palyEnergyCs, 4);
  EXPECT_EQ(k.tlRecover, 90);
  EXPECT_EQ(k.endAdv, 1);
  EXPECT_EQ(k.palyEnergyMax, 5);  // the build's own table
  EXPECT_EQ(k.MaxLeave, INKWAY_SHIPPED_LEVELS);  // the build's own table: every level the content ships
  EXPECT_TRUE(log.contains("palyEnergyMax-->val:lots"));
  EXPECT_TRUE(log.contains("MaxLeave"));
  EXPECT_EQ(log.count("常量表数据不合法:"), 2);
}

// A table whose value nests 100,000 deep is a table in the wrong format (logged), not a crash; the constants keep
// the build's values.
TEST(ConstantTable, AValueNestedFarTooDeepIsABadTableNotACrash) {
  inkway_test::QuietLog log;
  ConfigTableData table("constant", [](const nlohmann::json& doc) { ConstantDataMgr().InitJson(doc); });
  ConfigMgr::Instance()->SerConfig(
      table, R"([{"Id":"palyEnergyCs","value":)" + std::string(100000, '[') + std::string(100000, ']') + "}]");
  EXPECT_TRUE(log.contains("配置表格式错误:constant"));
  EXPECT_TRUE(table.data.is_array());
}

TEST(ConstantTable, DuplicateRowKeepsTheFirstAndIsLogged) {
  inkway_test::QuietLog log;
  ConstantDataMgr k;
  k.InitJson(nlohmann::json::parse(R"([{"Id":"endAdv","value":"2"},{"Id":"endAdv","value":"0"}])"));
  EXPECT_EQ(k.endAdv, 2);
  EXPECT_TRUE(log.contains("重复数据行:endAdv"));
  ASSERT_NE(k.GetDataById("endAdv"), nullptr);
  EXPECT_EQ(k.GetAllDatas().size(), 2u);
}

// Stands in for an ad network (none runs here): answers every video at once, watched or failed as told.
struct AnsweringProvider : AdInterface {
  bool watch = true;
  std::vector<std::string> asked;
  void ShowRewardAd(AdFlagAction s, AdErrorAction f, VideoADType t) override {
    asked.push_back("reward:" + std::to_string(static_cast<int>(t)));
    if (watch)
      s(true);
    else
      f(3, "no fill");
  }
  void ShowFullscreenAd(AdFlagAction s, AdAction f) override {
    asked.push_back("fullscreen");
    if (watch)
      s(true);
    else
      f();
  }
  void LoadRewardAd(AdAction, AdAction) override {}
  void PreLoadAd() override {}
  void LoadNormalFullscreenAd(AdAction, AdAction) override {}
  void LoadInterstitalAd(AdAction, AdAction) override {}
  void ShowInterstitalAd(AdAction, AdAction) override {}
  void LoadNormalSplashAd(AdAction, AdAction) override {}
  void ShowSplashAd(AdAction, AdAction) override {}
  void LoadBannerAd(AdAction, AdAction, bool) override {}
  void ShowBanner(int) override {}
  void DestroyBannerAd() override {}
};

TEST(ConstantTable, EndOfLevelVideoFollowsEndAdvAndAlwaysContinues) {
  inkway_test::GameEngine engine;
  struct Case {
    int endAdv;
    bool watch;
    std::vector<std::string> asked;
  };
  const Case cases[] = {{0, true, {}},
                        {1, true, {"reward:5"}},
                        {1, false, {"reward:5"}},
                        {2, true, {"fullscreen"}},
                        {2, false, {"fullscreen"}},
                        {7, true, {}}};
  auto provider = std::make_shared<AnsweringProvider>();
  AdMgr::instance().adInterface = provider;
  AdMgr::instance().aDSate = ADSate::Enable;
  for (const Case& c : cases) {
    SCOPED_TRACE("endAdv " + std::to_string(c.endAdv) + (c.watch ? " watched" : " failed"));
    provider->asked.clear();
    provider->watch = c.watch;
    ConstantDataMgr k;
    k.endAdv = c.endAdv;
    int continued = 0;
    k.ShowEndAdv([&] { ++continued; });
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(provider->asked, c.asked);
    EXPECT_FLOAT_EQ(host::time().timeScale, 1.0f);
  }
  AdMgr::instance().adInterface.reset();
  AdMgr::instance().Init();
}

}  // namespace
