// Asset loading, content packs and scene switches on packs written by the real pack builder, as the hot update
// leaves them in the app data directory.
#include <gtest/gtest.h>

#include <thread>

#include "game/app/GameWiring.h"
#include "game/core/LoadBoj.h"
#include "game/core/RecycleMgr.h"
#include "game/core/Tools.h"
#include "game/level/MapMgr.h"
#include "game/resources/ABMgr.h"
#include "game/resources/GameConfig.h"
#include "game/resources/LoadMgr.h"
#include "game/resources/ResourceHost.h"
#include "game/resources/SceneMgr.h"
#include "host/content/library.h"
#include "host/content/pack.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "tests/support/game_services.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/quiet_log.h"

namespace {
namespace fs = std::filesystem;
using namespace inkway_test;
using host::content::Template;
using AssetRef = LoadMgr::AssetRef;

const std::map<std::string, std::string>& testContent() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> f{
        {"build/GameConfig.json", kTestGameConfig},
        {"UI/PageGame.template.json", R"({"children": [{"name": "Panel"}]})"},
        {"P/Shared.template.json", R"({"children": [{"name": "Frame"}]})"},
        {"P/A.template.json", R"({"children": [{"template": "P/Shared"}]})"},
        {"P/B.template.json", R"({"children": [{"template": "P/Shared", "name": "Inner"}]})"},
        {"Scenes/GamingScene.scene.json", R"({"roots": [{"name": "CreateLinePlace"}, {"name": "Car"}]})"},
        {"resources/Scenes/GameStart.scene.json", R"({"roots": [{"name": "GameEnter"}]})"},
        {"Effect/Boom.template.json", R"({"name": "Boom", "children": [{"name": "Spark"}]})"},
    };
    for (int i = 1; i <= 7; ++i) f["T/T" + std::to_string(i) + ".template.json"] = "{}";
    return f;
  }();
  return files;
}

struct RoutineHost : host::Component {};

class LoadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    built = new TempDir();
    std::string log;
    ASSERT_EQ(buildContent(*built, testContent(), &log), 0) << log;
  }
  static void TearDownTestSuite() {
    delete built;
    built = nullptr;
  }

  void SetUp() override {
    host::io::setDataDir(data.path());
    // What a finished hot update leaves: the remote pack folder copied into <data>/Fire/Android/1.0.1/.
    fs::create_directories(data / "Fire/Android");
    fs::copy(packFolder(*built), data / "Fire/Android/1.0.1", fs::copy_options::recursive);
    host::content::setResourcesRoot(*built / "out/resources");
    host::content::packLibrary().clear();
    LoadMgr::ResetForTests();
    ABMgr::ResetForTests();
    SceneMgr::ResetForTests();
    GameConfig cfg;
    cfg.plat = Plat::Android;
    cfg.useHotPath = true;
    ResourceHost::config = cfg;
    host = engine.createNode("GameMgr")->addComponent<RoutineHost>();
    engine.markPersistent(host->node());
    ResourceHost::routines = host::Weak<host::Component>(host);
  }
  void TearDown() override {
    LoadMgr::ResetForTests();
    ABMgr::ResetForTests();
    SceneMgr::ResetForTests();
    host::content::packLibrary().clear();
    host::content::setResourcesRoot("");
    host::io::setDataDir("");
  }

  template <class Pred>
  bool runUntil(Pred done, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
      engine.runFrame();
      std::this_thread::yield();
    }
    return done();
  }
  void settle() {
    runUntil([] { return host::content::pendingPackReads() == 0 && LoadMgr::Instance()->curLoadCount == 0; });
    for (int i = 0; i < 3; ++i) engine.runFrame();
  }
  std::string packFile(const std::string& rel) { return data / ("Fire/Android/1.0.1/" + rel); }

  static inline TempDir* built = nullptr;
  TempDir data;
  inkway_test::QuietLog log;
  inkway_test::GameEngine engine;
  RoutineHost* host = nullptr;
};

TEST_F(LoadingTest, PagePathLoadsItsPackAndAnswersWithItsTemplate) {
  AssetRef got;
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef a) { got = a; });
  EXPECT_FALSE(got);  // the pack is read off the main thread
  ASSERT_TRUE(runUntil([&] { return got != nullptr; }));
  auto page = std::dynamic_pointer_cast<Template>(got);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->name(), "PageGame");
  EXPECT_TRUE(ABMgr::Instance()->HasInCache("ui/pagegame.ab"));
  EXPECT_TRUE(log.contains("本地Ab地址:" + data.path() + "/Fire/Android/1.0.1/"));
  host::Node* copy = page->instantiate();
  EXPECT_TRUE(copy->find("Panel"));
  // Cached now: the next request is answered before LoadAsset returns, with the same asset.
  AssetRef again;
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef a) { again = a; });
  EXPECT_EQ(again, got);
}

TEST_F(LoadingTest, SevenPathsAtOnceStartSixAndTheSeventhWhenOneCompletes) {
  LoadMgr* lm = LoadMgr::Instance();
  std::vector<std::string> order;
  for (int i = 1; i <= 7; ++i) {
    std::string path = "T/T" + std::to_string(i);
    lm->LoadAsset(path, [&order, path](AssetRef a) { order.push_back(a ? path : "nothing"); });
  }
  EXPECT_EQ(lm->curLoadCount, 6);
  EXPECT_EQ(lm->_inLoadAsset.size(), 6u);
  ASSERT_EQ(lm->readyArray.size(), 1u);
  EXPECT_EQ(lm->readyArray.front(), "T/T7");
  ASSERT_TRUE(runUntil([&] { return !order.empty(); }));
  // The first completion freed a slot and the seventh took it at once.
  EXPECT_TRUE(lm->readyArray.empty());
  EXPECT_TRUE(lm->HasInLoad("T/T7") || std::count(order.begin(), order.end(), "T/T7"));
  ASSERT_TRUE(runUntil([&] { return order.size() == 7; }));
  EXPECT_EQ(std::count(order.begin(), order.end(), "nothing"), 0);
  EXPECT_EQ(lm->curLoadCount, 0);
}

TEST_F(LoadingTest, TwoRequestsForOnePathShareOneLoadAndAnswerInOrder) {
  std::vector<std::pair<int, AssetRef>> answers;
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef a) { answers.emplace_back(1, a); });
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef a) { answers.emplace_back(2, a); });
  EXPECT_EQ(LoadMgr::Instance()->curLoadCount, 1);
  EXPECT_EQ(host::content::pendingPackReads(), 1u);
  ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[0].first, 1);
  EXPECT_EQ(answers[1].first, 2);
  ASSERT_TRUE(answers[0].second);
  EXPECT_EQ(answers[0].second, answers[1].second);
}

TEST_F(LoadingTest, PacksSharingADependencyReadItOnceAndAreAnnouncedAfterIt) {
  ABMgr* ab = ABMgr::Instance();
  std::vector<std::string> events;
  auto record = [&](const std::string& who) {
    return [&, who](AssetRef a) {
      events.push_back(who + (ab->HasInCache("p/shared.ab") ? " after shared" : " before shared"));
      EXPECT_TRUE(std::dynamic_pointer_cast<Template>(a)) << who;
    };
  };
  LoadMgr::Instance()->LoadAsset("P/A", record("A"));
  LoadMgr::Instance()->LoadAsset("P/B", record("B"));
  ASSERT_TRUE(runUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(std::count(events.begin(), events.end(), "A after shared"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "B after shared"), 1);
  EXPECT_FALSE(log.contains("重复添加bundle:"));
  EXPECT_EQ(ab->abDic.size(), 3u);
  // The include resolved to the shared pack's template in both.
  auto b = std::dynamic_pointer_cast<Template>(LoadMgr::Instance()->GetAsset("P/B"));
  EXPECT_TRUE(b->instantiate()->find("Inner/Frame"));
}

TEST_F(LoadingTest, RequestJoiningAPackLoadingAsADependencyGetsItsAsset) {
  ABMgr* ab = ABMgr::Instance();
  AssetRef a, shared;
  LoadMgr::Instance()->LoadAsset("P/A", [&](AssetRef r) { a = r; });
  ASSERT_TRUE(runUntil([&] { return ab->HasInLoad("p/shared.ab") || ab->HasInCache("p/shared.ab"); }));
  ASSERT_TRUE(ab->HasInLoad("p/shared.ab")) << "the dependency finished before the test could join it";
  LoadMgr::Instance()->LoadAsset("P/Shared", [&](AssetRef r) { shared = r; });
  ASSERT_TRUE(runUntil([&] { return a && shared; }));
  EXPECT_EQ(shared->name(), "Shared");
  EXPECT_FALSE(log.contains("重复添加bundle:"));
}

TEST_F(LoadingTest, PackOnlyRequestAnswersNothingAndLeavesPacksLoaded) {
  int calls = 0;
  AssetRef got = std::make_shared<host::content::TextAsset>("marker", "");
  LoadMgr::Instance()->LoadAsset(
      "P/A",
      [&](AssetRef r) {
        ++calls;
        got = r;
      },
      false);
  ASSERT_TRUE(runUntil([&] { return calls == 1; }));
  EXPECT_FALSE(got);
  EXPECT_TRUE(ABMgr::Instance()->HasInCache("p/a.ab"));
  EXPECT_TRUE(ABMgr::Instance()->HasInCache("p/shared.ab"));
  EXPECT_FALSE(LoadMgr::Instance()->GetAsset("P/A"));
  // Again: the pack is in memory, so the answer (nothing) comes before LoadAsset returns.
  LoadMgr::Instance()->LoadAsset(
      "P/A",
      [&](AssetRef r) {
        ++calls;
        got = r;
      },
      false);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(got);
}

TEST_F(LoadingTest, WithHotPathOffNothingIsEverAnswered) {
  ResourceHost::config->useHotPath = false;
  bool called = false;
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef) { called = true; });
  for (int i = 0; i < 30; ++i) engine.runFrame();
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.contains("请切换成bundle的加载方式"));
}

TEST_F(LoadingTest, FailedPackAnswersNothingAndALaterRequestLoadsItAgain) {
  const std::string file = packFile("ui/pagegame.ab");
  const std::string good = readText(file);
  writeText(file, good.substr(0, good.size() / 2));
  std::vector<AssetRef> answers;
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef a) { answers.push_back(a); });
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef a) { answers.push_back(a); });
  ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
  EXPECT_FALSE(answers[0]);
  EXPECT_FALSE(answers[1]);
  EXPECT_TRUE(log.contains("bundle加载失败:ui/pagegame.ab"));
  EXPECT_FALSE(ABMgr::Instance()->HasInLoad("ui/pagegame.ab"));
  writeText(file, good);  // e.g. the next hot update mended it
  AssetRef later;
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef a) { later = a; });
  ASSERT_TRUE(runUntil([&] { return later != nullptr; }));
  EXPECT_EQ(later->name(), "PageGame");
  EXPECT_EQ(LoadMgr::Instance()->GetAsset("UI/PageGame"), later);
}

TEST_F(LoadingTest, WithoutTheManifestPackEveryRequestAnswersNothing) {
  fs::remove(packFile("1.0.1"));
  int calls = 0;
  AssetRef got = std::make_shared<host::content::TextAsset>("marker", "");
  LoadMgr::Instance()->LoadAsset("UI/PageGame", [&](AssetRef a) {
    ++calls;
    got = a;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(got);
  EXPECT_TRUE(log.contains("manifest pack"));
}

TEST_F(LoadingTest, SceneFromItsPackHeldUntilActivated) {
  host::Node* old = engine.createNode("OldMenu");
  host::Weak<host::Node> oldRef(old);
  bool done = false;
  SceneMgr::Instance()->LoadScene(
      "GamingScene", [&] { done = true; }, false);
  EXPECT_TRUE(LoadMgr::Instance()->HasInLoad("Scenes/GamingScene"));
  ASSERT_TRUE(runUntil([&] { return SceneMgr::Instance()->curAsyncOperation != nullptr; }));
  for (int i = 0; i < 10; ++i) engine.runFrame();
  EXPECT_FALSE(done);
  EXPECT_TRUE(oldRef);
  SceneMgr::Instance()->ActiveScene();
  EXPECT_FALSE(SceneMgr::Instance()->curAsyncOperation);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(SceneMgr::Instance()->GetCurScene()->name(), "GamingScene");
  EXPECT_TRUE(SceneMgr::Instance()->GetCurScene()->findRoot("Car"));
  EXPECT_FALSE(oldRef);
  EXPECT_TRUE(host->node());  // the persistent routine host survived the switch
}

TEST_F(LoadingTest, OnWinTheSceneComesFromTheBuildWithoutAPackRequest) {
  ResourceHost::config->plat = Plat::Win;
  bool done = false;
  SceneMgr::Instance()->LoadScene(
      SceneType::GameStart, [&] { done = true; }, true);
  EXPECT_TRUE(LoadMgr::Instance()->_inLoadAsset.empty());
  EXPECT_EQ(host::content::pendingPackReads(), 0u);
  ASSERT_TRUE(runUntil([&] { return done; }, 5));
  EXPECT_TRUE(SceneMgr::Instance()->GetCurScene()->findRoot("GameEnter"));
}

TEST_F(LoadingTest, AnEffectPlayedByNameTwiceLoadsItsPackOnceAndComesFromThePoolTheSecondTime) {
  wireGameServices();  // the effect player's templates come through the pack loader while a map is in place
  engine.createNode("RecycleMgr")->addComponent<RecycleMgr>();
  host::Node* map = engine.createNode("Map");
  map->createChild("GameCamera")->createChild("Camera");
  map->addComponent<MapMgr>();
  host::Node* level = engine.createNode("Level");
  std::vector<host::Node*> shown;
  auto play = [&] {
    Tools::PlayEffectByName("Boom", {1, 2, 3}, {0, 0, 0}, level, 0.5f, [&](LoadBoj b) { shown.push_back(b.go.get()); });
  };

  play();
  ASSERT_TRUE(runUntil([&] { return shown.size() == 1; }));
  ASSERT_NE(shown[0], nullptr);
  EXPECT_EQ(shown[0]->parent(), level);
  EXPECT_TRUE(shown[0]->find("Spark"));
  EXPECT_TRUE(ABMgr::Instance()->HasInCache("effect/boom.ab"));
  for (int i = 0; i < 45; ++i) engine.runFrame();  // 0.75 s of game time: back in the pool
  EXPECT_FALSE(shown[0]->activeSelf());

  play();  // from the pool, at once: no load in flight
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], shown[0]);
  EXPECT_TRUE(shown[1]->activeInHierarchy());
  EXPECT_FALSE(LoadMgr::Instance()->HasInLoad("Effect/Boom"));

  // Destroyed while pooled: the next play makes a new one from the loaded template.
  for (int i = 0; i < 45; ++i) engine.runFrame();
  host::Weak<host::Node> first(shown[0]);
  shown[0]->destroy();
  engine.runFrame();
  EXPECT_FALSE(first);
  play();
  ASSERT_TRUE(runUntil([&] { return shown.size() == 3; }));
  EXPECT_TRUE(shown[2]->activeInHierarchy());
  EXPECT_EQ(shown[2]->parent(), level);
  *Tools::effectSource = {};
}

TEST(GameConfigRecord, BuildSettingsReadWithEndpointAndDefaults) {
  GameConfig::SetEndpoint("");
  auto c = GameConfig::FromJson(
      R"({"plat": "Android", "useHotPath": true, "menuScene": 0, "cdn": "http://127.0.0.1:8080"})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->plat, Plat::Android);
  EXPECT_TRUE(c->useHotPath);
  EXPECT_EQ(c->menuScene, SceneType::GameStart);
  EXPECT_EQ(c->version, "1.0.1");
  EXPECT_EQ(c->bundleTable, "http://127.0.0.1:8080/gmvrt_kiln/{0}/Fire/{1}/{2}/");
  EXPECT_EQ(c->configTable, "http://127.0.0.1:8080/gmvrt_kiln/{0}_{1}_{2}/");
  GameConfig::SetEndpoint("http://example.test/base");  // --cdn wins over the record
  c = GameConfig::FromJson(R"({"cdn": "http://127.0.0.1:8080"})");
  EXPECT_EQ(c->bundleTable, "http://example.test/base/gmvrt_kiln/{0}/Fire/{1}/{2}/");
  GameConfig::SetEndpoint("");
  EXPECT_EQ(GameConfig().bundleTable.rfind("file://", 0), 0u);
  EXPECT_NE(GameConfig().bundleTable.find("/cdn/gmvrt_kiln/"), std::string::npos);
  EXPECT_FALSE(GameConfig::FromJson(R"({"plat": "Amiga"})"));
  EXPECT_FALSE(GameConfig::FromJson("[1]"));
  EXPECT_EQ(GameConfig::FromJson(R"({"logServer": "https://log.example.test"})")->logServer,
            "https://log.example.test");
  EXPECT_FALSE(GameConfig::FromJson(R"({"logServer": 1})"));
}

TEST(GameConfigRecord, ShippedBuildPlaysAsAndroidWithHotPathOn) {
  host::content::Resources builtIn(host::content::runtimeDir() + "/resources");
  auto text = builtIn.text("build/GameConfig");
  ASSERT_TRUE(text) << "the build writes resources/ beside inkway";
  auto c = GameConfig::FromJson(*text);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->plat, Plat::Android);
  EXPECT_TRUE(c->useHotPath);
  EXPECT_EQ(c->gameKey.size(), 7u);
  // No log server is built in: telemetry stays off unless --log-server or a build sets one.
  EXPECT_EQ(c->logServer, "");
}

}  // namespace
