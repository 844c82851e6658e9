#include <gtest/gtest.h>

#include "game/audio/MusicName.h"
#include "game/audio/SoundMgr.h"
#include "host/audio/audio.h"
#include "host/audio/null_backend.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "tests/support/build_paths.h"
#include "tests/support/game_services.h"
#include "tests/support/quiet_log.h"

using host::audio::HeardSound;

namespace {

/// A headless game whose sound manager comes from a template, with a null audio backend and the sounds the build
/// rendered. Loads are counted on their way to the real loader.
struct Sounds : ::testing::Test {
  inkway_test::GameEngine engine;
  host::audio::AudioSystem& audio =
      engine.add<host::audio::AudioSystem>(std::make_unique<host::audio::NullAudioBackend>());
  host::audio::NullAudioBackend& heard = *audio.nullBackend();
  std::vector<std::string> loads;
  SoundMgr* mgr = nullptr;

  void SetUp() override {
    host::audio::registerAudio();
    registerSoundSchemas();
    SoundMgr::soundFolder() = INKWAY_SOUND_DIR;
    SoundMgr::loader = [this](const std::string& path, auto done) {
      loads.push_back(path);
      SoundMgr::loadRenderedSound(path, std::move(done));
    };
    SoundMgr::switches().SetMusicMute(false);
    SoundMgr::switches().SetSoundMute(false);
  }
  void TearDown() override { SoundMgr::loader = nullptr; }

  /// Builds the manager (its start hook runs in the next frame).
  void create() {
    std::string error;
    auto t = host::content::Template::fromSource(R"({"name": "SoundMgr",
        "components": [{"type": "SoundMgr", "musicAudio": "Music", "soundAudio": "Sound"}],
        "children": [{"name": "Music", "components": [{"type": "AudioSource", "loop": true}]},
                     {"name": "Sound", "components": [{"type": "AudioSource"}]}]})",
                                                 "Test/SoundMgr", host::content::AssetKind::Template, error);
    ASSERT_TRUE(t) << error;
    mgr = t->instantiate()->getComponent<SoundMgr>();
    ASSERT_EQ(SoundMgr::Instance(), mgr);
  }
  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (const HeardSound& s : heard.played()) out.push_back(s.source + ":" + s.clip);
    return out;
  }
  std::vector<std::string> audible() const {
    std::vector<std::string> out;
    for (const HeardSound& s : heard.audible()) out.push_back(s.source + ":" + s.clip);
    return out;
  }
};

}  // namespace

TEST_F(Sounds, AnEffectStartsOnceLoadedAndAtOnceAfterwards) {
  create();
  engine.runFrame();
  mgr->PlaySound(MusicName::success, 1);
  EXPECT_TRUE(played().empty());  // still loading
  engine.runFrame();
  EXPECT_EQ(played(), std::vector<std::string>{"Sound:success"});
  EXPECT_TRUE(heard.played()[0].oneShot);

  mgr->PlaySound(MusicName::success, 1);  // cached: plays at once, over the first
  EXPECT_EQ(audible(), (std::vector<std::string>{"Sound:success", "Sound:success"}));
  EXPECT_EQ(loads, std::vector<std::string>{"Sound/success"});
}

TEST_F(Sounds, TwoRequestsForAClipStillLoadingBothPlay) {
  create();
  mgr->PlaySound(MusicName::click, 1);
  mgr->PlaySound(MusicName::click, 1);
  engine.runFrame();
  EXPECT_EQ(played(), (std::vector<std::string>{"Sound:click", "Sound:click"}));
  EXPECT_EQ(loads.size(), 2u);  // each request loads; the first answer is kept
  EXPECT_EQ(mgr->audioClip.size(), 1u);
}

TEST_F(Sounds, WithTheSoundOffEffectsLoadAndPlayNothing) {
  create();
  engine.runFrame();
  mgr->SetSoundMute(true);
  mgr->PlaySound(MusicName::success, 1);
  mgr->PlaySound(host::audio::AudioClip::loadFile(std::string(INKWAY_SOUND_DIR) + "/click.wav"));
  engine.runFrame();
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(mgr->audioClip.empty());
  EXPECT_TRUE(heard.played().empty());
  EXPECT_TRUE(SoundMgr::switches().IsSoundMute());
}

TEST_F(Sounds, SwitchingSoundOffSilencesEffectsAlreadyPlaying) {
  create();
  mgr->PlaySound(MusicName::boom, 1);
  engine.runFrame();
  ASSERT_EQ(audible().size(), 1u);
  mgr->SetSoundMute(true);
  EXPECT_TRUE(audible().empty());
  mgr->SetSoundMute(false);
  EXPECT_EQ(audible(), std::vector<std::string>{"Sound:boom"});
}

TEST_F(Sounds, OneMusicTrackPlaysAtATimeAndTheLatestRequestWins) {
  create();
  mgr->PlayMusic(MusicName::bgm, true);
  engine.runFrame();
  EXPECT_EQ(audible(), std::vector<std::string>{"Music:bgm"});
  EXPECT_TRUE(heard.audible()[0].loop);

  mgr->PlayMusic(MusicName::fail, false);  // loading ...
  mgr->PlayMusic(MusicName::bgm, true);    // ... and overtaken by a cached track
  engine.runFrame();
  EXPECT_EQ(audible(), std::vector<std::string>{"Music:bgm"});

  mgr->PauseMusic();  // around a full-screen ad
  EXPECT_TRUE(audible().empty());
  mgr->ResumeMusic();
  EXPECT_EQ(audible(), std::vector<std::string>{"Music:bgm"});
  mgr->StopMusic();
  EXPECT_TRUE(audible().empty());
}

TEST_F(Sounds, TheSavedMusicSwitchHoldsAfterARestartUntilThePlayerTurnsItOn) {
  SoundMgr::switches().SetMusicMute(true);  // as saved by the last run
  create();
  engine.runFrame();
  EXPECT_TRUE(mgr->musicAudio->mute());
  mgr->PlayMusic(MusicName::bgm, true);
  engine.runFrame();
  EXPECT_TRUE(heard.played().empty());
  EXPECT_TRUE(loads.empty());

  mgr->SetMusicMute(false);  // the track asked for while it was off starts now
  engine.runFrame();
  EXPECT_EQ(audible(), std::vector<std::string>{"Music:bgm"});
  mgr->SetMusicMute(true);
  EXPECT_TRUE(audible().empty());
  EXPECT_TRUE(SoundMgr::switches().IsMusiceMute());
}

TEST_F(Sounds, AClipThatDoesNotLoadIsRememberedAsNothing) {
  create();
  inkway_test::QuietLog log;
  mgr->PlaySound("nosuchsound", 1);
  engine.runFrame();
  mgr->PlaySound("nosuchsound", 1);
  engine.runFrame();
  EXPECT_TRUE(heard.played().empty());
  EXPECT_EQ(loads.size(), 1u);
  ASSERT_EQ(mgr->audioClip.count("Sound/nosuchsound"), 1u);
  EXPECT_FALSE(mgr->audioClip["Sound/nosuchsound"]);
  EXPECT_TRUE(log.contains("nosuchsound"));
}
