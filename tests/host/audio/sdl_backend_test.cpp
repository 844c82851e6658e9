#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/audio/sdl_backend.h"
#include "test_clips.h"

using namespace host::audio;
namespace fs = std::filesystem;

// The mixer backend on a real SDL audio device: SDL's "disk" driver, which writes the mixed device output to a
// file instead of a sound card, so the test can listen to what the player would hear.
namespace {

struct Capture {
  std::vector<int16_t> left;  // the left channel of the device output
};

struct DiskDevice : ::testing::Test {
  fs::path file;
  void SetUp() override {
    file = fs::temp_directory_path() / ("inkway-disk-audio-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // 1 ms per device buffer: far faster than real time
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    fs::remove(file);
  }
  /// Waits (at most 10 s) until the device has written `seconds` more of output, then reads it all.
  Capture listen(std::unique_ptr<SdlMixerBackend>& backend, double seconds) {
    const auto from = fs::exists(file) ? fs::file_size(file) : 0;
    const auto want = from + static_cast<uintmax_t>(seconds * 44100) * 4;
    for (int i = 0; i < 1000 && (!fs::exists(file) || fs::file_size(file) < want); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    backend.reset();  // closes the device; the file is complete
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> frames(fs::file_size(file) / 2);
    in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * 2));
    Capture c;
    for (size_t i = 0; i + 1 < frames.size(); i += 2) c.left.push_back(frames[i]);
    return c;
  }
};

/// Peak level (0..1) and zero-crossing frequency (Hz) of `seconds` of a capture from `from` seconds in. (The very
/// end of a capture is not used: closing the device may leave a last buffer of silence there.)
struct Analysis {
  double peak = 0;
  double hz = 0;
  double maxStep = 0;  // largest sample-to-sample jump (0..2); a click shows as a jump
};
Analysis analyse(const Capture& c, double from, double seconds) {
  Analysis a;
  const size_t begin = static_cast<size_t>(from * 44100) + 1, n = static_cast<size_t>(seconds * 44100);
  if (c.left.size() < begin + n) return a;
  int crossings = 0;
  for (size_t i = begin; i < begin + n; ++i) {
    const double v = c.left[i] / 32768.0, prev = c.left[i - 1] / 32768.0;
    a.peak = std::max(a.peak, std::abs(v));
    a.maxStep = std::max(a.maxStep, std::abs(v - prev));
    if ((prev < 0) != (v < 0)) ++crossings;
  }
  a.hz = crossings / 2.0 / seconds;
  return a;
}

/// Seconds into a capture of its first sample that is not silence (0 when it is all silence).
double firstSound(const Capture& c) {
  for (size_t i = 0; i < c.left.size(); ++i)
    if (c.left[i] != 0) return static_cast<double>(i) / 44100;
  return 0;
}

}  // namespace

TEST_F(DiskDevice, VoicesReachTheDeviceAtTheirPitchAndVolume) {
  // 441 Hz at half scale; one second holds a whole number of periods, so the loop point is seamless.
  ClipPtr tone = inkway_test::soxTone("tone", 1.0, 441);
  ASSERT_TRUE(tone);
  struct Case {
    VoiceSettings settings;
    double peak, hz;
  };
  const Case cases[] = {
      {{1.0f, 1.0f, true, false}, 0.5, 441},
      {{0.5f, 1.0f, true, false}, 0.25, 441},
      {{1.0f, 2.0f, true, false}, 0.5, 882},
      {{1.0f, 1.0f, true, true}, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.settings.volume << " pitch " << c.settings.pitch << " muted "
                                    << c.settings.muted);
    std::string error;
    auto backend = SdlMixerBackend::open(&error);
    ASSERT_TRUE(backend) << error;
    const VoiceId v = backend->start(tone, c.settings, {"Music", false});
    ASSERT_NE(v, 0u);
    EXPECT_EQ(backend->state(v), VoiceState::Playing);
    // Three and a half seconds of output after the voice started, of which 2.5 s are judged: the tone goes round its
    // loop point twice. The device writes far faster than real time, so the silence it wrote between opening and
    // the start depends on how busy the machine is: the window is counted from the first sound.
    const Capture capture = listen(backend, 3.5);
    const Analysis a = analyse(capture, firstSound(capture) + 0.5, 2.5);
    EXPECT_NEAR(a.peak, c.peak, 0.02);
    EXPECT_NEAR(a.hz, c.hz, 3);
    EXPECT_LT(a.maxStep, 0.1) << "a click in the looping tone";  // the 882 Hz sine moves < 0.063 a sample
  }
}

TEST_F(DiskDevice, OneShotsEndAndPausedVoicesHoldTheirChannel) {
  ClipPtr blip = inkway_test::soxTone("blip", 0.05, 441);
  ClipPtr tone = inkway_test::soxTone("tone", 1.0, 441);
  auto backend = SdlMixerBackend::open();
  ASSERT_TRUE(backend);
  const VoiceId music = backend->start(tone, {1.0f, 1.0f, true, false}, {"Music", false});
  const VoiceId shot = backend->start(blip, {}, {"Sound", true});
  backend->setPaused(music, true);
  EXPECT_EQ(backend->state(music), VoiceState::Paused);
  for (int i = 0; i < 500 && backend->state(shot) != VoiceState::Stopped; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(backend->state(shot), VoiceState::Stopped);
  // A new voice never takes the paused voice's channel.
  const VoiceId next = backend->start(blip, {}, {"Sound", true});
  EXPECT_EQ(backend->state(music), VoiceState::Paused);
  backend->stop(music);
  EXPECT_EQ(backend->state(music), VoiceState::Stopped);
  EXPECT_NE(backend->state(next), VoiceState::Paused);
}

TEST_F(DiskDevice, DecodedClipsAreReleasedOnceNoVoiceOrOwnerHoldsThem) {
  auto backend = SdlMixerBackend::open();
  ASSERT_TRUE(backend);
  {
    ClipPtr blip = inkway_test::soxTone("blip", 0.05, 441);
    const VoiceId v = backend->start(blip, {}, {"Sound", true});
    backend->stop(v);
    backend->advance();
    EXPECT_EQ(backend->decodedClips(), 1u);  // the owner still holds the clip
  }
  backend->advance();
  EXPECT_EQ(backend->decodedClips(), 0u);
}
