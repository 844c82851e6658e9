// The game flow controller: the stamina gate before a play, state announcements, the end of a level and the
// refusal of a second ToGame while the first is loading. Scenes come from the packs the pack builder wrote, put in
// the local pack folder as a finished hot update leaves them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/core/DelegateMgr.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/level/GamingManager.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/resources/SceneMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageSchemas.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/ui/schemas.h"
#include "tests/support/game_services.h"
#include "tests/support/quiet_log.h"
#include "tests/support/built_packs.h"

namespace fs = std::filesystem;

namespace {

// A page that remembers how often it was opened and with what.
class RecordingPage : public PageBase {
 public:
  void PageOpen(const PageParams& params) override {
    PageBase::PageOpen(params);
    ++opened;
    last = params;
  }
  int opened = 0;
  PageParams last;
};

class GameFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The menu scene carries UI widgets (the frame counter): their types, as the game registers them.
    RegisterPageSchemas();
    dir = fs::temp_directory_path() /
          ("inkway-flow-" + std::to_string(::getpid()) + "-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));  // one per run
    fs::remove_all(dir);
    inkway_test::installPacks(fs::path(host::content::runtimeDir()) / "cdn", dir);
    host::io::setDataDir(dir.string());
    SceneMgr::ResetForTests();

    ConstantDataMgr::palyEnergyCs = 5;
    ConstantDataMgr::palyEnergyMax = 5;
    ConstantDataMgr::tlRecover = 300;
    ConstantDataMgr::MaxLeave = 5;
    PlayerDataMgr::Instance()->Init();

    host::Node* boot = engine.createNode("Boot");
    engine.markPersistent(boot);
    game = boot->addComponent<GameMgr>();
    boot->addComponent<GamingManager>();
    stamina = boot->addComponent<timeaxismanager>();
    gui = boot->addComponent<MainGuiMgr>();
    gui->Init();
    strengthPage = place("PageStrength");
    resultPage = place("PageGameOver");
    engine.runFrame();
  }
  void TearDown() override {
    host::io::setDataDir("");
    fs::remove_all(dir);
  }

  RecordingPage* place(const char* name) {
    host::Node* n = gui->node()->createChild(name);
    auto* page = n->addComponent<RecordingPage>();
    n->setActive(false);
    return page;
  }
  strengthdata& record() { return PlayerDataMgr::Instance()->playerData->strengthdata; }
  /// Runs frames until `done`: packs are read on worker threads, so a busy machine gets up to ten seconds.
  void runUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      engine.runFrame();
      std::this_thread::yield();
    }
  }

  fs::path dir;
  inkway_test::GameEngine engine;
  GameMgr* game = nullptr;
  timeaxismanager* stamina = nullptr;
  MainGuiMgr* gui = nullptr;
  RecordingPage* strengthPage = nullptr;
  RecordingPage* resultPage = nullptr;
};

TEST_F(GameFlow, StaminaGateIsFreeWhileUnlimitedSpendsTheLastPointAndOtherwiseOpensTheStaminaPage) {
  struct Case {
    int nowstrength;
    bool unlimited;
    bool passes;
    int left;
    int pageOpenings;
  };
  const Case cases[] = {{0, true, true, 0, 0}, {1, false, true, 0, 0}, {0, false, false, 0, 1}, {3, true, true, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stamina " + std::to_string(c.nowstrength) + (c.unlimited ? " unlimited" : ""));
    record().nowstrength = c.nowstrength;
    record().infinitestrengthstarttime = c.unlimited ? host::fileTimeNow() : 0;
    EXPECT_EQ(game->checkStrength(), c.passes);
    EXPECT_EQ(record().nowstrength, c.left);
    EXPECT_EQ(strengthPage->opened, c.pageOpenings);
    gui->CloseUI(UIType::PageStrength);
  }
}

TEST_F(GameFlow, EveryStateSetIsAnnouncedAlsoTheCurrentOne) {
  std::vector<GameState> heard;
  auto listener = DelegateMgr::gameStateChange += [&](GameState s) { heard.push_back(s); };
  game->SetGameState(GameState::Start);
  game->SetGameState(GameState::Start);
  DelegateMgr::gameStateChange -= listener;
  EXPECT_EQ(heard, (std::vector<GameState>{GameState::Start, GameState::Start}));
  EXPECT_TRUE(game->IsGameStart());
}

TEST_F(GameFlow, WinMovesProgressAtOnceAndOpensTheResultTwoGameSecondsLaterOnlyOnce) {
  PlayerDataMgr::Instance()->playerData->allLevel = 3;
  PlayerDataMgr::Instance()->playerData->curLvId = 3;
  game->GameSucc(3);
  game->GameFail(3);  // too late: the level is already won
  EXPECT_EQ(game->GetCurState(), GameState::Succ);
  EXPECT_EQ(PlayerDataMgr::Instance()->GetTotalLv(), 4);
  EXPECT_EQ(PlayerDataMgr::Instance()->GetCurLv(), 4);

  host::time().timeScale = 0;  // a video is showing: the delay counts game time
  for (int i = 0; i < 300; ++i) engine.runFrame();
  EXPECT_EQ(resultPage->opened, 0);
  host::time().timeScale = 1;
  for (int i = 0; i < 125; ++i) engine.runFrame();
  ASSERT_EQ(resultPage->opened, 1);
  EXPECT_TRUE(ParamAt<bool>(resultPage->last, 0, false));
}

TEST_F(GameFlow, SecondToGameWhileLoadingIsRefusedAndTheNextOneAfterwardsIsTaken) {
  inkway_test::QuietLog log;
  int readied = 0;
  game->ToGame(1, [&] { ++readied; });
  game->ToGame(1, [&] { readied += 100; });
  EXPECT_EQ(log.count("游戏已经开始!"), 1);
  runUntil([&] { return readied != 0; });
  EXPECT_EQ(readied, 1);
  EXPECT_TRUE(game->IsGameReady());
  EXPECT_EQ(engine.activeScene()->name(), "GameScene");

  game->ToGame(2, [&] { ++readied; });
  runUntil([&] { return readied != 1; });
  EXPECT_EQ(readied, 2);
  EXPECT_EQ(log.count("游戏已经开始!"), 1);
}

}  // namespace
