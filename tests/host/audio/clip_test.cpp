#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>

#include "host/audio/clip.h"
#include "host/io/files.h"
#include "tests/support/process.h"

using host::audio::AudioClip;
namespace fs = std::filesystem;

namespace {

/// A temporary folder with WAVE files made by sox, removed afterwards.
struct SoxFiles : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("inkway-clip-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  /// Renders `seconds` of a 441 Hz sine at half scale with the given sox output options (separated by spaces).
  std::string render(const std::string& name, const std::string& options, double seconds) {
    const std::string path = (dir / (name + ".wav")).string();
    std::vector<std::string> argv{"sox", "-n"};
    std::istringstream words(options);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.insert(argv.end(), {path, "synth", std::to_string(seconds), "sine", "441", "vol", "0.5"});
    EXPECT_EQ(inkway_test::runProgram(argv), 0) << options;
    return path;
  }
};

std::vector<uint8_t> readAll(const std::string& path) {
  const std::string bytes = host::io::readFile(path).value_or("");
  return {bytes.begin(), bytes.end()};
}

}  // namespace

TEST_F(SoxFiles, ReadsEverySampleFormatTheBuildCanProduce) {
  struct Case {
    const char* options;
    int rate, channels, bits;
    bool isFloat;
  };
  const Case cases[] = {
      {"-r 44100 -c 1 -b 16", 44100, 1, 16, false}, {"-r 22050 -c 2 -b 16", 22050, 2, 16, false},
      {"-r 48000 -c 1 -b 24", 48000, 1, 24, false}, {"-r 44100 -c 1 -b 32", 44100, 1, 32, false},
      {"-r 11025 -c 1 -b 8", 11025, 1, 8, false},   {"-r 44100 -c 2 -e floating-point -b 32", 44100, 2, 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::string error;
    auto clip = AudioClip::loadFile(render("tone", c.options, 0.5), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->bitsPerSample(), c.bits);
    EXPECT_EQ(clip->isFloat(), c.isFloat);
    EXPECT_NEAR(clip->length(), 0.5, 1.0 / c.rate);
    // A quarter period in, the sine is at its peak of 0.5 on every channel.
    const uint64_t quarter = static_cast<uint64_t>(std::lround(c.rate / 441.0 / 4));
    for (int ch = 0; ch < c.channels; ++ch) EXPECT_NEAR(clip->sample(quarter, ch), 0.5f, 0.02f);
  }
}

TEST_F(SoxFiles, DamagedFilesAreRefusedWithAReason) {
  const std::vector<uint8_t> good = readAll(render("good", "-r 44100 -c 1 -b 16", 0.2));
  auto patched = [&](size_t at, const char* text) {
    std::vector<uint8_t> b = good;
    std::copy(text, text + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "not a RIFF/WAVE"},
      {"not riff", patched(0, "OggS"), "not a RIFF/WAVE"},
      {"cut in the samples", std::vector<uint8_t>(good.begin(), good.begin() + 1000), "truncated 'data'"},
      {"cut after the header", std::vector<uint8_t>(good.begin(), good.begin() + 12), "no format chunk"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::fromWav("x", c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(AudioClip::loadFile((dir / "missing.wav").string(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(SoxFiles, RandomCorruptionNeverReadsOutsideTheFile) {
  const std::vector<uint8_t> good = readAll(render("good", "-r 8000 -c 2 -b 16", 0.05));
  std::mt19937 rng(8);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(rng() % (good.size() + 1)));
    for (int flips = rng() % 6; flips > 0 && !b.empty(); --flips) b[rng() % std::min<size_t>(b.size(), 64)] = rng();
    if (auto clip = AudioClip::fromWav("fuzz", b)) {
      // Whatever survived is self-consistent: every sample the clip claims is inside its bytes.
      EXPECT_LE(clip->frames() * clip->channels() * clip->bitsPerSample() / 8, b.size());
      for (uint64_t f = 0; f < clip->frames(); f += 7)
        for (int ch = 0; ch < clip->channels(); ++ch) (void)clip->sample(f, ch);
    }
  }
}
