#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/audio/clip.h"
#include "host/audio/source.h"
#include "host/content/pack.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "test_clips.h"
#include "tests/support/quiet_log.h"

using namespace host;
namespace fs = std::filesystem;

TEST(AudioContent, AudioPacksDecodeToClipsAndDamagedAudioLoadsNothing) {
  audio::registerAudio();
  auto tone = inkway_test::soxTone("ding", 0.25);
  ASSERT_TRUE(tone);
  const std::string wav(tone->bytes().begin(), tone->bytes().end());
  const fs::path dir = fs::temp_directory_path() / ("inkway-audio-packs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto writePack = [&](const std::string& file, const std::string& payload) {
    std::ofstream(dir / file, std::ios::binary)
        << content::encodePack(content::AssetKind::Audio, "ding", "Sound/ding", payload);
    return (dir / file).string();
  };

  std::string error;
  auto pack = content::readPack(writePack("ding.ab", wav), &error);
  ASSERT_TRUE(pack) << error;
  auto clip = pack->assetAs<audio::AudioClip>();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "ding");
  EXPECT_EQ(clip->frames(), tone->frames());

  inkway_test::QuietLog log;
  auto damaged = content::readPack(writePack("bad.ab", wav.substr(0, 30)), &error);
  ASSERT_TRUE(damaged);            // the pack itself is whole ...
  EXPECT_FALSE(damaged->asset());  // ... but its audio is not
  EXPECT_TRUE(log.contains("ding"));
  fs::remove_all(dir);
}

TEST(AudioContent, TemplatesSetAudioSourceFields) {
  audio::registerAudio();
  Engine engine;
  std::string error;
  auto t = content::Template::fromSource(R"({"name": "Sound", "components": [
      {"type": "AudioSource", "volume": 0.4, "pitch": 1.5, "mute": true, "loop": true, "playOnAwake": false}]})",
                                         "Test/Sound", content::AssetKind::Template, error);
  ASSERT_TRUE(t) << error;
  auto* s = t->instantiate()->getComponent<audio::AudioSource>();
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->volume(), 0.4f);
  EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
  EXPECT_TRUE(s->mute());
  EXPECT_TRUE(s->loop());
  EXPECT_FALSE(s->playOnAwake());
}
