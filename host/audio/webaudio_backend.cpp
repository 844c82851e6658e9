#include "host/audio/webaudio_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "host/core/log.h"

// The page side: Module.inkwayAudio holds the context, the buffers by clip id and the voices by id.
// clang-format off
EM_JS(int, inkway_audio_open, (), {
  const Ctx = globalThis.AudioContext || globalThis.webkitAudioContext;
  if (!Ctx) return 0;
  const a = Module.inkwayAudio = Module.inkwayAudio || { ctx: new Ctx(), buffers: new Map(), voices: new Map() };
  Module.resumeAudio = () => { if (a.ctx.state !== "running") a.ctx.resume(); };
  return 1;
});
EM_JS(int, inkway_audio_has_buffer, (double clip), { return Module.inkwayAudio.buffers.has(clip) ? 1 : 0; });
EM_JS(void, inkway_audio_make_buffer, (double clip, int channels, int frames, int rate, const float* samples), {
  const a = Module.inkwayAudio;
  const buffer = a.ctx.createBuffer(channels, Math.max(frames, 1), rate);
  for (let c = 0; c < channels; ++c)
    buffer.copyToChannel(HEAPF32.subarray((samples >> 2) + c * frames, (samples >> 2) + (c + 1) * frames), c);
  a.buffers.set(clip, buffer);
});
EM_JS(void, inkway_audio_drop_buffer, (double clip), { Module.inkwayAudio.buffers.delete(clip); });
EM_JS(void, inkway_audio_start, (double voice, double clip, float volume, float pitch, int loop, int muted), {
  const a = Module.inkwayAudio;
  const v = { clip: clip, gain: a.ctx.createGain(), pitch: pitch, loop: !!loop, offset: 0, ended: false };
  v.gain.gain.value = muted ? 0 : volume;
  v.gain.connect(a.ctx.destination);
  a.voices.set(voice, v);
  Module.inkwayAudioPlay(v);
});
EM_JS(void, inkway_audio_change, (double voice, float volume, int muted), {
  const v = Module.inkwayAudio.voices.get(voice);
  if (v) v.gain.gain.value = muted ? 0 : volume;
});
EM_JS(void, inkway_audio_pause, (double voice, int paused), {
  const a = Module.inkwayAudio;
  const v = a.voices.get(voice);
  if (!v || v.ended) return;
  if (paused && v.node) {
    v.offset += (a.ctx.currentTime - v.started) * v.pitch;
    v.node.onended = null;
    v.node.stop();
    v.node = null;
  } else if (!paused && !v.node) {
    Module.inkwayAudioPlay(v);
  }
});
EM_JS(void, inkway_audio_stop, (double voice), {
  const a = Module.inkwayAudio;
  const v = a.voices.get(voice);
  if (!v) return;
  if (v.node) { v.node.onended = null; v.node.stop(); }
  v.gain.disconnect();
  a.voices.delete(voice);
});
EM_JS(int, inkway_audio_ended, (double voice), {
  const v = Module.inkwayAudio.voices.get(voice);
  return !v || v.ended ? 1 : 0;
});
EM_JS(void, inkway_audio_define_play, (), {
  Module.inkwayAudioPlay = (v) => {
    const a = Module.inkwayAudio;
    const buffer = a.buffers.get(v.clip);
    const node = a.ctx.createBufferSource();
    node.buffer = buffer;
    node.loop = v.loop;
    node.playbackRate.value = v.pitch;
    node.connect(v.gain);
    node.onended = () => { v.ended = true; v.node = null; };
    v.started = a.ctx.currentTime;
    node.start(0, buffer ? (v.offset % buffer.duration) : 0);
    v.node = node;
  };
});
// clang-format on

namespace host::audio {

std::unique_ptr<WebAudioBackend> WebAudioBackend::open(std::string* error) {
  if (!inkway_audio_open()) {
    if (error) *error = "this browser has no Web Audio";
    return nullptr;
  }
  inkway_audio_define_play();
  return std::unique_ptr<WebAudioBackend>(new WebAudioBackend());
}

WebAudioBackend::~WebAudioBackend() {
  for (auto& [id, v] : m_voices) inkway_audio_stop(static_cast<double>(id));
  for (auto& [id, clip] : m_buffers) inkway_audio_drop_buffer(static_cast<double>(id));
}

int WebAudioBackend::bufferFor(const ClipPtr& clip) {
  const double id = static_cast<double>(clip->id());
  if (inkway_audio_has_buffer(id)) return 1;
  const int channels = std::max(clip->channels(), 1);
  const auto frames = static_cast<int>(clip->frames());
  std::vector<float> planar(static_cast<size_t>(channels) * static_cast<size_t>(frames));
  for (int c = 0; c < channels; ++c)
    for (int f = 0; f < frames; ++f)
      planar[static_cast<size_t>(c) * static_cast<size_t>(frames) + static_cast<size_t>(f)] = clip->sample(f, c);
  inkway_audio_make_buffer(id, channels, frames, clip->sampleRate(), planar.data());
  m_buffers[clip->id()] = clip;
  return 1;
}

VoiceId WebAudioBackend::start(const ClipPtr& clip, const VoiceSettings& s, const VoiceOrigin&) {
  if (!clip || clip->frames() == 0 || clip->sampleRate() <= 0) {
    logWarning("audio: a clip with no samples is not played");
    return 0;
  }
  bufferFor(clip);
  const VoiceId id = m_next++;
  m_voices[id] = Voice{clip, false};
  inkway_audio_start(static_cast<double>(id), static_cast<double>(clip->id()), std::clamp(s.volume, 0.0f, 1.0f),
                     s.pitch > 0 ? s.pitch : 1.0f, s.loop ? 1 : 0, s.muted ? 1 : 0);
  return id;
}

void WebAudioBackend::change(VoiceId voice, const VoiceSettings& s) {
  if (m_voices.count(voice)) inkway_audio_change(static_cast<double>(voice), std::clamp(s.volume, 0.0f, 1.0f), s.muted);
}

void WebAudioBackend::setPaused(VoiceId voice, bool paused) {
  auto it = m_voices.find(voice);
  if (it == m_voices.end()) return;
  it->second.paused = paused;
  inkway_audio_pause(static_cast<double>(voice), paused ? 1 : 0);
}

void WebAudioBackend::stop(VoiceId voice) {
  if (m_voices.erase(voice)) inkway_audio_stop(static_cast<double>(voice));
}

VoiceState WebAudioBackend::state(VoiceId voice) const {
  auto it = m_voices.find(voice);
  if (it == m_voices.end()) return VoiceState::Stopped;
  if (it->second.paused) return VoiceState::Paused;
  return inkway_audio_ended(static_cast<double>(voice)) ? VoiceState::Stopped : VoiceState::Playing;
}

void WebAudioBackend::advance() {
  for (auto it = m_voices.begin(); it != m_voices.end();) {
    if (!it->second.paused && inkway_audio_ended(static_cast<double>(it->first))) {
      inkway_audio_stop(static_cast<double>(it->first));
      it = m_voices.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_buffers.begin(); it != m_buffers.end();) {
    if (it->second.expired()) {
      inkway_audio_drop_buffer(static_cast<double>(it->first));
      it = m_buffers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace host::audio
