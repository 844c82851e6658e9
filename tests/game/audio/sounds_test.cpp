#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "game/audio/MusicName.h"
#include "host/audio/clip.h"
#include "host/content/pack.h"
#include "tests/support/build_paths.h"

#include <cstdlib>
#include <filesystem>

// The sounds the build rendered from content/sound, checked the way a listener would judge them.
namespace {

const std::vector<std::string> kEffects = {MusicName::bomb,   MusicName::brick, MusicName::click,
                                           MusicName::error,  MusicName::fail,  MusicName::success,
                                           MusicName::timing, MusicName::boom,  MusicName::die};

host::audio::ClipPtr rendered(const std::string& name) {
  std::string error;
  auto clip = host::audio::AudioClip::loadFile(std::string(INKWAY_SOUND_DIR) + "/" + name + ".wav", &error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

std::vector<float> samples(const host::audio::AudioClip& clip) {
  std::vector<float> out(clip.frames());
  for (uint64_t i = 0; i < clip.frames(); ++i) out[i] = clip.sample(i);
  return out;
}

double rmsDb(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += double(v) * v;
  return 10 * std::log10(sum / x.size() + 1e-20);
}

/// Energy in 16 bands of 1/2 octave from 60 Hz up, from short DFT frames: a rough "what it sounds like" print.
std::vector<double> bandProfile(const std::vector<float>& x, int rate) {
  std::vector<double> bands(16, 0.0);
  const size_t frame = 2048;
  for (size_t at = 0; at + frame <= x.size(); at += frame * 2) {
    for (int b = 0; b < 16; ++b) {
      const double hz = 60 * std::pow(2.0, b / 2.0);
      double re = 0, im = 0;
      for (size_t i = 0; i < frame; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / frame);
        re += w * x[at + i] * std::cos(2 * M_PI * hz * i / rate);
        im += w * x[at + i] * std::sin(2 * M_PI * hz * i / rate);
      }
      bands[b] += re * re + im * im;
    }
  }
  const double total = std::accumulate(bands.begin(), bands.end(), 0.0) + 1e-20;
  for (double& b : bands) b /= total;
  return bands;
}

}  // namespace

TEST(GameSounds, EveryEffectIsShortAudibleAndStartsAndEndsInSilence) {
  for (const std::string& name : kEffects) {
    SCOPED_TRACE(name);
    auto clip = rendered(name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_GT(clip->length(), 0.03);
    EXPECT_LT(clip->length(), 1.5);
    const auto x = samples(*clip);
    const float peak =
        std::abs(*std::max_element(x.begin(), x.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(peak, 0.4f);   // loud enough over the music
    EXPECT_LT(peak, 0.95f);  // never clipped
    EXPECT_GT(rmsDb(x), -20);
    EXPECT_LT(std::abs(x.front()), 1e-3f);  // no click at either end
    EXPECT_LT(std::abs(x.back()), 1e-3f);
  }
}

TEST(GameSounds, EffectsSoundDifferentFromEachOther) {
  std::vector<std::vector<double>> prints;
  std::vector<double> lengths;
  for (const std::string& name : kEffects) {
    auto clip = rendered(name);
    ASSERT_TRUE(clip);
    prints.push_back(bandProfile(samples(*clip), clip->sampleRate()));
    lengths.push_back(clip->length());
  }
  // Two effects are told apart by their length or by where their energy sits in the spectrum.
  for (size_t a = 0; a < prints.size(); ++a)
    for (size_t b = a + 1; b < prints.size(); ++b) {
      double distance = 0;
      for (size_t i = 0; i < prints[a].size(); ++i) distance += std::abs(prints[a][i] - prints[b][i]);
      const double lengthRatio = std::max(lengths[a], lengths[b]) / std::min(lengths[a], lengths[b]);
      EXPECT_TRUE(distance > 0.5 || lengthRatio > 1.5)
          << kEffects[a] << " and " << kEffects[b] << ": spectral distance " << distance << ", length ratio "
          << lengthRatio;
    }
}

TEST(GameSounds, MusicIsATwentySecondLoopThatJoinsWithoutAClick) {
  auto clip = rendered(MusicName::bgm);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 20.0, 1.0);
  const auto x = samples(*clip);
  std::vector<float> steps(x.size() - 1);
  for (size_t i = 1; i < x.size(); ++i) steps[i - 1] = std::abs(x[i] - x[i - 1]);
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  const float typical = steps[steps.size() / 2];
  // Round the loop point the signal moves no more than it typically does from one sample to the next.
  EXPECT_LE(std::abs(x.front() - x.back()), std::max(typical * 2, 1e-3f));
  // Quieter than the effects, well above silence.
  EXPECT_LT(rmsDb(x), -14);
  EXPECT_GT(rmsDb(x), -30);
}

TEST(GameSounds, EverySoundIsPackedAsItsOwnAudioAsset) {
  host::audio::registerAudio();
  const char* runtime = std::getenv("INKWAY_RUNTIME_DIR");
  ASSERT_TRUE(runtime);
  std::vector<std::string> names = kEffects;
  names.push_back(MusicName::bgm);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // "Sound/<name>" is the pack sound/<name>.ab in the object-storage tree the pack builder wrote.
    std::string file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(runtime) + "/cdn"))
      if (entry.path().filename() == name + ".ab" && entry.path().parent_path().filename() == "sound")
        file = entry.path().string();
    ASSERT_FALSE(file.empty());
    std::string error;
    auto pack = host::content::readPack(file, &error);
    ASSERT_TRUE(pack) << error;
    EXPECT_EQ(pack->assetPath(), "Sound/" + name);
    auto clip = pack->assetAs<host::audio::AudioClip>();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->bytes(), rendered(name)->bytes());
  }
}
