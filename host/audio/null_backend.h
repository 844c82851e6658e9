#pragma once
// The null backend: plays nothing, records what would be heard. Headless runs use it, and tests read its record
// to check which clips the game started, on which source, how loud, looping or not, and muted or not.
//
// A voice "sounds" for its clip's length divided by its pitch, counted in real seconds (the running engine's real
// time, simulated in headless runs), so a one-shot ends by itself and a looping voice goes on until stopped.

#include <functional>
#include <map>
#include <vector>

#include "host/audio/backend.h"

namespace host::audio {

/// One voice as the null backend saw it.
struct HeardSound {
  VoiceId voice = 0;
  std::string clip;    // the clip's name
  std::string source;  // the audio source's node name
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool muted = false;
  bool oneShot = false;
  double startedAt = 0;  // real seconds
};

class NullAudioBackend final : public AudioBackend {
 public:
  /// `now` gives real seconds; by default the current engine's real time (0 when no engine runs).
  explicit NullAudioBackend(std::function<double()> now = {});

  const char* name() const override { return "null"; }
  VoiceId start(const ClipPtr& clip, const VoiceSettings& settings, const VoiceOrigin& origin) override;
  void change(VoiceId voice, const VoiceSettings& settings) override;
  void setPaused(VoiceId voice, bool paused) override;
  void stop(VoiceId voice) override;
  VoiceState state(VoiceId voice) const override;
  void advance() override;

  /// The voices started so far, in order, with the settings they started with: at least the newest kPlayedKept (a
  /// long run drops the oldest).
  const std::vector<HeardSound>& played() const { return m_played; }
  static constexpr size_t kPlayedKept = 1000;
  /// Voices playing now (not paused, not finished), with their current settings; muted ones included.
  std::vector<HeardSound> sounding() const;
  /// What a listener would hear now: the sounding voices that are not muted and have some volume.
  std::vector<HeardSound> audible() const;
  void clearPlayed() { m_played.clear(); }

 private:
  struct Voice {
    HeardSound now;
    ClipPtr clip;
    bool paused = false;
    double pausedAt = 0;
    double pausedFor = 0;  // real seconds spent paused
  };
  bool finished(const Voice& v) const;
  double now() const { return m_now(); }

  std::function<double()> m_now;
  VoiceId m_next = 1;
  std::map<VoiceId, Voice> m_voices;  // live voices, oldest first
  std::vector<HeardSound> m_played;
};

}  // namespace host::audio
