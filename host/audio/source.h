#pragma once
// AudioSource: a component that plays clips. It has one clip of its own, started by play() (which restarts it),
// and any number of one-shots laid over it by playOneShot(). Volume and mute apply at once to everything the source
// is playing; pitch and loop apply from the next start.
//
// A source plays through the current AudioSystem; with none it keeps its settings and stays silent. Disabling or
// destroying the source stops what it plays; with playOnAwake it starts its clip whenever it is enabled.

#include <vector>

#include "host/audio/backend.h"
#include "host/core/component.h"

namespace host::audio {

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  // ---- settings ----
  const ClipPtr& clip() const { return m_clip; }
  /// Sets the source's own clip. What is playing goes on until the next play() or stop().
  void setClip(ClipPtr clip) { m_clip = std::move(clip); }
  /// Linear gain in [0, 1]; values outside are clamped.
  float volume() const { return m_volume; }
  void setVolume(float volume);
  /// Playback speed in [0.1, 3] (1 = as recorded; 2 = an octave up and half as long); values outside are clamped.
  float pitch() const { return m_pitch; }
  void setPitch(float pitch);
  bool mute() const { return m_mute; }
  /// Silences (or restores) everything the source plays, without stopping it.
  void setMute(bool mute);
  bool loop() const { return m_loop; }
  void setLoop(bool loop) { m_loop = loop; }
  bool playOnAwake() const { return m_playOnAwake; }
  void setPlayOnAwake(bool on) { m_playOnAwake = on; }

  // ---- playing ----
  /// Stops the source's clip if it plays and starts it again from the beginning. Nothing without a clip.
  void play();
  /// Plays `clip` once over whatever the source plays, at the source's volume times `volumeScale`.
  void playOneShot(const ClipPtr& clip, float volumeScale = 1.0f);
  /// Stops the source's clip and its one-shots.
  void stop();
  /// Pauses everything the source plays; resume() goes on from the same place.
  void pause();
  void resume();
  /// The source's own clip is playing (false while paused or once a non-looping clip has ended).
  bool isPlaying() const;
  /// The source's own clip is paused.
  bool isPaused() const;

  void onEnable() override;
  void onDisable() override;

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  AudioBackend* backend() const;
  VoiceSettings settings(float scale, bool loop) const;
  void applyVolume();
  void prune();

  ClipPtr m_clip;
  float m_volume = 1.0f;
  float m_pitch = 1.0f;
  bool m_mute = false;
  bool m_loop = false;
  bool m_playOnAwake = false;
  bool m_paused = false;
  // Voices, valid for the audio system of m_generation (backend() forgets them when that system is gone).
  mutable VoiceId m_voice = 0;              // the source's own clip
  mutable std::vector<OneShot> m_oneShots;  // started one-shots not yet seen finished
  mutable uint64_t m_generation = 0;
};

}  // namespace host::audio
