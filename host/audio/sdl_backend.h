#pragma once
// The SDL2_mixer backend: plays voices on the machine's sound device.
//
// The device is opened at 44100 Hz, 16-bit, stereo (SDL converts if the hardware differs), so decoded clips are
// always in that one format. Each voice takes one mixer channel; a clip loops on its channel sample-exactly, with no
// gap at the loop point. Pitch other than 1 plays a resampled copy of the clip, made once per clip and pitch.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/backend.h"

struct Mix_Chunk;

namespace host::audio {

class SdlMixerBackend final : public AudioBackend {
 public:
  /// Opens the default sound device (SDL_AUDIODRIVER picks the driver). nullptr, with `error`, when none opens.
  static std::unique_ptr<SdlMixerBackend> open(std::string* error = nullptr);
  ~SdlMixerBackend() override;

  const char* name() const override { return "sdl2-mixer"; }
  VoiceId start(const ClipPtr& clip, const VoiceSettings& settings, const VoiceOrigin& origin) override;
  void change(VoiceId voice, const VoiceSettings& settings) override;
  void setPaused(VoiceId voice, bool paused) override;
  void stop(VoiceId voice) override;
  VoiceState state(VoiceId voice) const override;
  void advance() override;

  /// Decoded clips held now (for tests of the release of unused clips).
  size_t decodedClips() const { return m_decoded.size(); }

 private:
  SdlMixerBackend() = default;
  struct Decoded {
    std::weak_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
    struct Pitched {
      std::vector<uint8_t> samples;
      Mix_Chunk* chunk = nullptr;
    };
    std::map<int, Pitched> pitched;  // by pitch in hundredths
  };
  struct Voice {
    ClipPtr clip;  // holds the clip (and so its decoded chunk) while the channel plays it
    int channel = -1;
  };
  Mix_Chunk* chunkFor(const ClipPtr& clip, float pitch);
  int freeChannel();
  static void release(Decoded& d);

  std::map<uint64_t, Decoded> m_decoded;  // by clip id
  std::map<VoiceId, Voice> m_voices;
  std::vector<VoiceId> m_channelOwner;  // the voice each mixer channel was last given to
  VoiceId m_next = 1;
};

}  // namespace host::audio
