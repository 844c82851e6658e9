// The sound manager as the game wires it: clips come from the content packs the pack builder wrote (through the
// asset loader), and the music and sound switches are the player's saved record. Each `GameRun` is one start of the
// game on the same data directory, so a second one is a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "game/app/GameWiring.h"
#include "game/audio/MusicName.h"
#include "game/audio/SoundMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/resources/ABMgr.h"
#include "game/resources/GameConfig.h"
#include "game/resources/LoadMgr.h"
#include "game/resources/ResourceHost.h"
#include "host/audio/audio.h"
#include "host/audio/null_backend.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "tests/support/game_services.h"
#include "tests/support/quiet_log.h"
#include "tests/support/built_packs.h"
#include "tests/support/wait.h"

namespace fs = std::filesystem;

namespace {

struct RoutineHost : host::Component {};

/// One start of the game: a fresh engine, audio system, asset loader and sound manager, the player's record read
/// from (or created in) the data directory.
struct GameRun {
  inkway_test::GameEngine engine;
  host::audio::AudioSystem& audio =
      engine.add<host::audio::AudioSystem>(std::make_unique<host::audio::NullAudioBackend>());
  host::audio::NullAudioBackend& heard = *audio.nullBackend();
  SoundMgr* mgr = nullptr;

  GameRun() {
    host::content::packLibrary().clear();
    LoadMgr::ResetForTests();
    ABMgr::ResetForTests();
    PlayerDataMgr::Instance()->playerData.reset();
    ResourceHost::config = GameConfig::LoadBuilt();  // the shipped settings: packs from the pack folder
    host::Node* boot = engine.createNode("GameEnter");
    engine.markPersistent(boot);
    ResourceHost::routines = host::Weak<host::Component>(boot->addComponent<RoutineHost>());
    wireGameServices();
    PlayerDataMgr::Instance()->Init();
    mgr = createSoundMgr(boot->createChild("SoundMgr"));
    engine.runFrame();  // the manager starts and applies the saved switches
  }
  ~GameRun() {
    PlayerDataMgr::Instance()->playerData.reset();
    LoadMgr::ResetForTests();
    ABMgr::ResetForTests();
    host::content::packLibrary().clear();
  }

  template <class Pred>
  bool runUntil(Pred done) {
    return inkway_test::runUntil([&] { engine.runFrame(); }, done);
  }
  bool audible(const std::string& source, const std::string& clip) const {
    for (const host::audio::HeardSound& s : heard.audible())
      if (s.source == source && s.clip == clip) return true;
    return false;
  }
  bool everPlayed(const std::string& clip) const {
    for (const host::audio::HeardSound& s : heard.played())
      if (s.clip == clip) return true;
    return false;
  }
};

class SoundWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    data = fs::path(testing::TempDir()) / ("inkway_sound_wiring_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data);
    host::io::setDataDir(data.string());
    // What the hot update leaves: the built pack folder copied into <data>/Fire/Android/<version>/.
    const GameConfig cfg = GameConfig::LoadBuilt();
    const fs::path storage = fs::path(host::content::runtimeDir()) / "cdn";
    const fs::path built = inkway_test::storagePacks(storage, cfg.gameKey, cfg.version);
    ASSERT_TRUE(fs::exists(built / cfg.version)) << "no built packs at " << built;
    inkway_test::installPacks(storage, data, cfg.gameKey, cfg.version);
    host::audio::registerAudio();
    savedSwitches = SoundMgr::switches();
  }
  void TearDown() override {
    SoundMgr::switches() = savedSwitches;
    SoundMgr::loader = nullptr;
    ResourceHost::config = GameConfig();
    ResourceHost::routines->reset();
    host::io::setDataDir("");
    fs::remove_all(data);
  }

  fs::path data;
  SoundMgr::Switches savedSwitches;
  inkway_test::QuietLog quiet;
};

}  // namespace

TEST_F(SoundWiring, MusicAndEffectsAreLoadedFromTheirPacks) {
  GameRun run;
  run.mgr->PlayMusic(MusicName::bgm, true);
  run.mgr->PlaySound(MusicName::click, 1);
  ASSERT_TRUE(run.runUntil([&] { return run.audible("Music", "bgm") && run.everPlayed("click"); }));
  EXPECT_TRUE(ABMgr::Instance()->HasInCache("sound/bgm.ab"));
  EXPECT_TRUE(ABMgr::Instance()->HasInCache("sound/click.ab"));
  ASSERT_TRUE(run.mgr->audioClip.at("Sound/bgm"));
  EXPECT_GT(run.mgr->audioClip.at("Sound/bgm")->length(), 15.0);
}

TEST_F(SoundWiring, SavedMusicSwitchSilencesTheMusicAfterARestart) {
  {
    GameRun first;
    first.mgr->SetMusicMute(true);
    EXPECT_TRUE(PlayerDataMgr::Instance()->playerData->musicMute);
    ASSERT_TRUE(PlayerDataMgr::Instance()->Save());  // as every closing page does
  }
  EXPECT_NE(host::io::readFile((data / "playerData.json").string()).value_or("").find("\"musicMute\":true"),
            std::string::npos);

  GameRun second;
  EXPECT_TRUE(second.mgr->musicAudio->mute());
  second.mgr->PlayMusic(MusicName::bgm, true);
  second.mgr->PlaySound(MusicName::click, 1);  // the sound switch is still on
  ASSERT_TRUE(second.runUntil([&] { return second.everPlayed("click"); }));
  for (int i = 0; i < 10; ++i) second.engine.runFrame();
  EXPECT_FALSE(second.everPlayed("bgm"));

  second.mgr->SetMusicMute(false);  // the player turns it back on: the track asked for starts
  ASSERT_TRUE(second.runUntil([&] { return second.audible("Music", "bgm"); }));
  EXPECT_FALSE(PlayerDataMgr::Instance()->IsMusiceMute());
}
