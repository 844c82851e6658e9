#include "host/audio/null_backend.h"

#include "host/core/engine.h"
#include "host/core/kept_record.h"

namespace host::audio {

NullAudioBackend::NullAudioBackend(std::function<double()> now) : m_now(std::move(now)) {
  if (!m_now) m_now = [] { return Engine::current() ? Engine::current()->time().realtime : 0.0; };
}

VoiceId NullAudioBackend::start(const ClipPtr& clip, const VoiceSettings& settings, const VoiceOrigin& origin) {
  if (!clip) return 0;
  Voice v;
  v.clip = clip;
  v.now = HeardSound{m_next,         clip->name(),   origin.source, settings.volume, settings.pitch, settings.loop,
                     settings.muted, origin.oneShot, now()};
  appendKeepingNewest(m_played, v.now, kPlayedKept);
  m_voices.emplace(m_next, std::move(v));
  return m_next++;
}

void NullAudioBackend::change(VoiceId voice, const VoiceSettings& settings) {
  auto it = m_voices.find(voice);
  if (it == m_voices.end()) return;
  it->second.now.volume = settings.volume;
  it->second.now.muted = settings.muted;
}

void NullAudioBackend::setPaused(VoiceId voice, bool paused) {
  auto it = m_voices.find(voice);
  if (it == m_voices.end() || it->second.paused == paused || finished(it->second)) return;
  Voice& v = it->second;
  if (paused) {
    v.pausedAt = now();
  } else {
    v.pausedFor += now() - v.pausedAt;
  }
  v.paused = paused;
}

void NullAudioBackend::stop(VoiceId voice) { m_voices.erase(voice); }

bool NullAudioBackend::finished(const Voice& v) const {
  if (v.now.loop) return false;
  const double end = v.now.pitch > 0 ? v.clip->length() / v.now.pitch : 0.0;
  const double until = v.paused ? v.pausedAt : now();
  return until - v.now.startedAt - v.pausedFor >= end;
}

VoiceState NullAudioBackend::state(VoiceId voice) const {
  auto it = m_voices.find(voice);
  if (it == m_voices.end() || finished(it->second)) return VoiceState::Stopped;
  return it->second.paused ? VoiceState::Paused : VoiceState::Playing;
}

void NullAudioBackend::advance() {
  std::erase_if(m_voices, [this](const auto& entry) { return finished(entry.second); });
}

std::vector<HeardSound> NullAudioBackend::sounding() const {
  std::vector<HeardSound> out;
  for (const auto& [id, v] : m_voices)
    if (!v.paused && !finished(v)) out.push_back(v.now);
  return out;
}

std::vector<HeardSound> NullAudioBackend::audible() const {
  std::vector<HeardSound> out = sounding();
  std::erase_if(out, [](const HeardSound& s) { return s.muted || s.volume <= 0.0f; });
  return out;
}

}  // namespace host::audio
