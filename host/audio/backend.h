#pragma once
// Audio backends: what actually makes (or records) the sound. A backend plays voices: one clip started once, with
// its own volume, pitch, loop and mute settings, that can be paused, resumed, changed and stopped. Audio sources
// (source.h) are built on voices; game code never talks to a backend directly.
//
// Two backends exist: the SDL2_mixer one for a desktop with a sound device (sdl_backend.h) and the null one for
// headless runs and tests (null_backend.h), which plays nothing but records what would be heard.

#include <cstdint>
#include <string>

#include "host/audio/clip.h"

namespace host::audio {

/// Identifies one started voice; 0 is never a voice.
using VoiceId = uint64_t;

/// How a voice sounds. Volume is linear gain in [0, 1]; pitch is a playback-speed factor (1 = as recorded).
struct VoiceSettings {
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool muted = false;
};

/// Who asked for a voice: shown in the null backend's record and in log lines.
struct VoiceOrigin {
  std::string source;    // the audio source's node name
  bool oneShot = false;  // started by playOneShot (over what the source plays) rather than play
};

enum class VoiceState { Stopped, Playing, Paused };

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// A short name for logs ("sdl2-mixer", "null").
  virtual const char* name() const = 0;
  /// Starts `clip` from its beginning. Returns 0 when the clip cannot be played (the reason is logged).
  virtual VoiceId start(const ClipPtr& clip, const VoiceSettings& settings, const VoiceOrigin& origin) = 0;
  /// Changes a voice's volume and mute at once; loop and pitch take effect on its next start.
  virtual void change(VoiceId voice, const VoiceSettings& settings) = 0;
  virtual void setPaused(VoiceId voice, bool paused) = 0;
  /// Stops a voice; stopping a stopped or unknown voice does nothing.
  virtual void stop(VoiceId voice) = 0;
  virtual VoiceState state(VoiceId voice) const = 0;
  /// Once a frame: forgets finished voices and releases decoded clips no one holds.
  virtual void advance() {}
};

}  // namespace host::audio
