#include "host/audio/source.h"

#include <algorithm>

#include "host/audio/audio.h"
#include "host/core/node.h"

namespace host::audio {

AudioSource::~AudioSource() { stop(); }

AudioBackend* AudioSource::backend() const {
  AudioSystem* system = findSystem<AudioSystem>();
  if (!system) return nullptr;
  if (system->generation() != m_generation) {  // voices started on an earlier audio system are gone with it
    m_voice = 0;
    m_oneShots.clear();
    m_generation = system->generation();
  }
  return &system->backend();
}

VoiceSettings AudioSource::settings(float scale, bool loop) const {
  return VoiceSettings{std::clamp(m_volume * scale, 0.0f, 1.0f), m_pitch, loop, m_mute};
}

void AudioSource::setVolume(float volume) {
  m_volume = std::clamp(volume, 0.0f, 1.0f);
  applyVolume();
}

void AudioSource::setPitch(float pitch) { m_pitch = std::clamp(pitch, 0.1f, 3.0f); }

void AudioSource::setMute(bool mute) {
  m_mute = mute;
  applyVolume();
}

void AudioSource::applyVolume() {
  AudioBackend* b = backend();
  if (!b) return;
  prune();
  if (m_voice) b->change(m_voice, settings(1.0f, m_loop));
  for (const OneShot& s : m_oneShots) b->change(s.voice, settings(s.scale, false));
}

void AudioSource::prune() {
  AudioBackend* b = backend();
  if (!b) return;
  std::erase_if(m_oneShots, [b](const OneShot& s) { return b->state(s.voice) == VoiceState::Stopped; });
  if (m_voice && b->state(m_voice) == VoiceState::Stopped) m_voice = 0;
}

void AudioSource::play() {
  AudioBackend* b = backend();
  if (!b) return;
  if (m_voice) b->stop(m_voice);
  m_voice = 0;
  if (!m_clip) return;
  m_voice = b->start(m_clip, settings(1.0f, m_loop), VoiceOrigin{node() ? node()->name() : "", false});
  if (m_paused) {  // one-shots of a paused source stay paused; a fresh play unpauses the source
    for (const OneShot& s : m_oneShots) b->setPaused(s.voice, false);
    m_paused = false;
  }
}

void AudioSource::playOneShot(const ClipPtr& clip, float volumeScale) {
  AudioBackend* b = backend();
  if (!b || !clip) return;
  prune();
  const float scale = std::max(volumeScale, 0.0f);
  if (VoiceId v = b->start(clip, settings(scale, false), VoiceOrigin{node() ? node()->name() : "", true}))
    m_oneShots.push_back({v, scale});
}

void AudioSource::stop() {
  AudioBackend* b = backend();
  if (b) {
    if (m_voice) b->stop(m_voice);
    for (const OneShot& s : m_oneShots) b->stop(s.voice);
  }
  m_voice = 0;
  m_oneShots.clear();
  m_paused = false;
}

void AudioSource::pause() {
  AudioBackend* b = backend();
  if (!b) return;
  prune();
  if (m_voice) b->setPaused(m_voice, true);
  for (const OneShot& s : m_oneShots) b->setPaused(s.voice, true);
  m_paused = true;
}

void AudioSource::resume() {
  AudioBackend* b = backend();
  if (!b) return;
  prune();
  if (m_voice) b->setPaused(m_voice, false);
  for (const OneShot& s : m_oneShots) b->setPaused(s.voice, false);
  m_paused = false;
}

bool AudioSource::isPlaying() const {
  AudioBackend* b = backend();
  return b && m_voice && b->state(m_voice) == VoiceState::Playing;
}

bool AudioSource::isPaused() const {
  AudioBackend* b = backend();
  return b && m_voice && b->state(m_voice) == VoiceState::Paused;
}

void AudioSource::onEnable() {
  if (m_playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace host::audio
