#include <gtest/gtest.h>

#include "host/audio/audio.h"
#include "host/audio/null_backend.h"
#include "host/audio/source.h"
#include "test_clips.h"

using namespace host;
using namespace host::audio;

namespace {

/// A headless engine at 10 frames per simulated second with a null audio backend.
struct Sources : ::testing::Test {
  Engine engine{EngineSettings{}, std::make_unique<SimulatedClock>(0.1)};
  AudioSystem& audio = engine.add<AudioSystem>(std::make_unique<NullAudioBackend>());
  NullAudioBackend& heard = *audio.nullBackend();
  ClipPtr music = inkway_test::soxTone("music", 2.0);
  ClipPtr beep = inkway_test::soxTone("beep", 0.35);

  AudioSource* source(const std::string& name) { return engine.createNode(name)->addComponent<AudioSource>(); }
  void runSeconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 10 + 0.5); ++i) engine.runFrame();
  }
  std::vector<std::string> audibleClips() const {
    std::vector<std::string> out;
    for (const HeardSound& s : heard.audible()) out.push_back(s.source + ":" + s.clip);
    return out;
  }
};

}  // namespace

TEST_F(Sources, MusicLoopsUntilStoppedWhileOneShotsEndOnTheirOwn) {
  ASSERT_TRUE(music && beep);
  AudioSource* bgm = source("Music");
  bgm->setClip(music);
  bgm->setLoop(true);
  bgm->play();
  AudioSource* sfx = source("Sound");
  sfx->playOneShot(beep);
  sfx->playOneShot(beep, 0.5f);  // a second one over the first
  EXPECT_EQ(audibleClips(), (std::vector<std::string>{"Music:music", "Sound:beep", "Sound:beep"}));
  EXPECT_FLOAT_EQ(heard.played().back().volume, 0.5f);

  runSeconds(5);  // past two and a half loops of the music and long past the beeps
  EXPECT_EQ(audibleClips(), (std::vector<std::string>{"Music:music"}));
  EXPECT_TRUE(bgm->isPlaying());

  bgm->stop();
  EXPECT_FALSE(bgm->isPlaying());
  EXPECT_TRUE(heard.audible().empty());
}

TEST_F(Sources, ALongRunKeepsOnlyTheNewestVoicesHeard) {
  // A soak or a long headless run starts thousands of sounds: the record of what was heard stays bounded.
  AudioSource* s = source("Sound");
  s->setClip(beep);
  const size_t starts = 5 * NullAudioBackend::kPlayedKept + 3;
  for (size_t i = 0; i < starts; ++i) s->play();
  s->setVolume(0.5f);
  s->play();
  EXPECT_GE(heard.played().size(), NullAudioBackend::kPlayedKept);
  EXPECT_LE(heard.played().size(), 2 * NullAudioBackend::kPlayedKept);
  EXPECT_FLOAT_EQ(heard.played().back().volume, 0.5f) << "the newest is kept";
  EXPECT_EQ(heard.sounding().size(), 1u);
}

TEST_F(Sources, PlayRestartsTheClipAndANonLoopingClipEnds) {
  AudioSource* s = source("Sound");
  s->setClip(beep);
  s->play();
  runSeconds(0.2);
  s->play();  // from the beginning again, not a second voice
  EXPECT_EQ(heard.played().size(), 2u);
  EXPECT_EQ(heard.sounding().size(), 1u);
  runSeconds(0.3);  // 0.3 s of the restarted 0.35 s clip
  EXPECT_TRUE(s->isPlaying());
  runSeconds(0.1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, VolumeAndMuteReachEverythingTheSourcePlays) {
  AudioSource* s = source("Sound");
  s->setClip(music);
  s->setLoop(true);
  s->setVolume(0.8f);
  s->play();
  s->playOneShot(beep, 0.5f);
  s->setMute(true);
  EXPECT_TRUE(heard.audible().empty());
  ASSERT_EQ(heard.sounding().size(), 2u);  // muted, still running
  s->setMute(false);
  s->setVolume(2.0f);  // clamped
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  ASSERT_EQ(heard.audible().size(), 2u);
  EXPECT_FLOAT_EQ(heard.audible()[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(heard.audible()[1].volume, 0.5f);  // keeps its share of the source's volume
}

TEST_F(Sources, PauseHoldsThePlaceAndResumePlaysTheRest) {
  AudioSource* s = source("Sound");
  s->setClip(beep);
  s->play();
  runSeconds(0.2);
  s->pause();
  EXPECT_TRUE(s->isPaused());
  EXPECT_TRUE(heard.audible().empty());
  runSeconds(3);
  s->resume();
  EXPECT_TRUE(s->isPlaying());
  runSeconds(0.1);
  EXPECT_TRUE(s->isPlaying());  // 0.3 s of 0.35 s heard
  runSeconds(0.1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, PitchShortensTheClipAndIsRecorded) {
  AudioSource* s = source("Sound");
  s->setClip(beep);
  s->setPitch(2.0f);
  s->play();
  EXPECT_FLOAT_EQ(heard.played().back().pitch, 2.0f);
  runSeconds(0.2);  // 0.35 s at double speed lasts 0.175 s
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, HidingOrDestroyingTheNodeStopsItsSounds) {
  AudioSource* a = source("A");
  AudioSource* b = source("B");
  for (AudioSource* s : {a, b}) {
    s->setClip(music);
    s->setLoop(true);
    s->play();
  }
  a->node()->setActive(false);
  b->node()->destroy();
  engine.runFrame();
  EXPECT_TRUE(heard.sounding().empty());
}

TEST_F(Sources, PlayOnAwakeStartsTheClipWhenEnabled) {
  Node* n = engine.createNode("Ambience");
  n->setActive(false);
  auto* s = n->addComponent<AudioSource>();
  s->setClip(music);
  s->setPlayOnAwake(true);
  EXPECT_TRUE(heard.played().empty());
  n->setActive(true);
  EXPECT_TRUE(s->isPlaying());
}
