#pragma once
// The Web Audio backend of the browser build: each voice is an AudioBufferSourceNode through its own gain node
// into the page's AudioContext. A clip becomes an AudioBuffer once (the samples copied in, so no asynchronous
// decode stands between play and sound); pitch is the source's playback rate; a paused voice is stopped and
// started again from where it was. Browsers keep the context suspended until the player first touches the page:
// the page resumes it then (tools/web/shell/boot.js), and voices started before that play from the first touch on.

#include <map>
#include <memory>

#include "host/audio/backend.h"

namespace host::audio {

class WebAudioBackend final : public AudioBackend {
 public:
  /// The page's audio context; nullptr (and `error`) where the browser has no Web Audio.
  static std::unique_ptr<WebAudioBackend> open(std::string* error = nullptr);
  ~WebAudioBackend() override;

  const char* name() const override { return "web-audio"; }
  VoiceId start(const ClipPtr& clip, const VoiceSettings& settings, const VoiceOrigin& origin) override;
  void change(VoiceId voice, const VoiceSettings& settings) override;
  void setPaused(VoiceId voice, bool paused) override;
  void stop(VoiceId voice) override;
  VoiceState state(VoiceId voice) const override;
  void advance() override;

 private:
  WebAudioBackend() = default;
  struct Voice {
    ClipPtr clip;
    bool paused = false;
  };
  int bufferFor(const ClipPtr& clip);

  std::map<uint64_t, std::weak_ptr<const AudioClip>> m_buffers;  // clips with an AudioBuffer, by clip id
  std::map<VoiceId, Voice> m_voices;
  VoiceId m_next = 1;
};

}  // namespace host::audio
