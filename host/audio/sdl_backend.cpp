#include "host/audio/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/core/log.h"

namespace host::audio {
namespace {

constexpr int kRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kFrameBytes = kDeviceChannels * 2;  // stereo, 16-bit
constexpr int kInitialChannels = 16;

int mixerVolume(const VoiceSettings& s) {
  if (s.muted) return 0;
  return static_cast<int>(std::lround(std::clamp(s.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // No allowed changes: SDL converts to the hardware, and every decoded chunk is 16-bit stereo at 44.1 kHz.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kDeviceChannels, 1024, nullptr, 0) != 0) {
    if (error) *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL_mixer marks a paused channel with the tick count of the pause, so a pause in SDL's first millisecond would
  // not hold: let the clock leave zero first.
  while (SDL_GetTicks64() == 0) SDL_Delay(1);
  std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
  backend->m_channelOwner.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
  return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
  Mix_HaltChannel(-1);
  for (auto& [id, d] : m_decoded) release(d);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::release(Decoded& d) {
  for (auto& [key, p] : d.pitched) Mix_FreeChunk(p.chunk);
  d.pitched.clear();
  if (d.chunk) Mix_FreeChunk(d.chunk);
  d.chunk = nullptr;
}

Mix_Chunk* SdlMixerBackend::chunkFor(const ClipPtr& clip, float pitch) {
  Decoded& d = m_decoded[clip->id()];
  if (!d.chunk) {
    d.clip = clip;
    SDL_RWops* rw = SDL_RWFromConstMem(clip->bytes().data(), static_cast<int>(clip->bytes().size()));
    d.chunk = Mix_LoadWAV_RW(rw, 1);
    if (!d.chunk) {
      logError("audio: cannot decode clip " + clip->name() + ": " + Mix_GetError());
      m_decoded.erase(clip->id());
      return nullptr;
    }
  }
  const int key = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 3.0f) * 100));
  if (key == 100) return d.chunk;
  auto it = d.pitched.find(key);
  if (it != d.pitched.end()) return it->second.chunk;

  // Linear resampling of the decoded 16-bit stereo frames: pitch p reads the clip p times as fast.
  const double step = key / 100.0;
  const size_t inFrames = d.chunk->alen / kFrameBytes;
  const size_t outFrames = inFrames > 1 ? static_cast<size_t>((inFrames - 1) / step) + 1 : inFrames;
  std::vector<int16_t> in(inFrames * kDeviceChannels);
  std::memcpy(in.data(), d.chunk->abuf, in.size() * sizeof(int16_t));
  Decoded::Pitched p;
  p.samples.resize(outFrames * kFrameBytes);
  auto* out = reinterpret_cast<int16_t*>(p.samples.data());
  for (size_t f = 0; f < outFrames; ++f) {
    const double at = f * step;
    const size_t i = std::min(static_cast<size_t>(at), inFrames - 1);
    const size_t j = std::min(i + 1, inFrames - 1);
    const double t = at - i;
    for (int c = 0; c < kDeviceChannels; ++c)
      out[f * kDeviceChannels + c] =
          static_cast<int16_t>(std::lround(in[i * kDeviceChannels + c] * (1 - t) + in[j * kDeviceChannels + c] * t));
  }
  p.chunk = Mix_QuickLoad_RAW(p.samples.data(), static_cast<Uint32>(p.samples.size()));
  if (!p.chunk) return d.chunk;
  return d.pitched.emplace(key, std::move(p)).first->second.chunk;
}

int SdlMixerBackend::freeChannel() {
  for (size_t ch = 0; ch < m_channelOwner.size(); ++ch)
    if (!Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
  const size_t had = m_channelOwner.size();
  m_channelOwner.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(had * 2))), 0);
  return m_channelOwner.size() > had ? static_cast<int>(had) : -1;
}

VoiceId SdlMixerBackend::start(const ClipPtr& clip, const VoiceSettings& settings, const VoiceOrigin& origin) {
  if (!clip) return 0;
  Mix_Chunk* chunk = chunkFor(clip, settings.pitch);
  if (!chunk) return 0;
  const int ch = freeChannel();
  if (ch < 0) {
    logWarning("audio: no free mixer channel for " + clip->name() + " on " + origin.source);
    return 0;
  }
  Mix_Volume(ch, mixerVolume(settings));  // before playing, so the first samples already have the right gain
  if (Mix_PlayChannel(ch, chunk, settings.loop ? -1 : 0) < 0) {
    logError("audio: cannot play " + clip->name() + ": " + Mix_GetError());
    return 0;
  }
  const VoiceId id = m_next++;
  m_channelOwner[static_cast<size_t>(ch)] = id;
  m_voices[id] = Voice{clip, ch};
  return id;
}

void SdlMixerBackend::change(VoiceId voice, const VoiceSettings& settings) {
  if (state(voice) == VoiceState::Stopped) return;
  Mix_Volume(m_voices[voice].channel, mixerVolume(settings));
}

void SdlMixerBackend::setPaused(VoiceId voice, bool paused) {
  if (state(voice) == VoiceState::Stopped) return;
  const int ch = m_voices[voice].channel;
  if (paused)
    Mix_Pause(ch);
  else
    Mix_Resume(ch);
}

void SdlMixerBackend::stop(VoiceId voice) {
  if (state(voice) != VoiceState::Stopped) Mix_HaltChannel(m_voices[voice].channel);
  m_voices.erase(voice);
}

VoiceState SdlMixerBackend::state(VoiceId voice) const {
  auto it = m_voices.find(voice);
  if (it == m_voices.end()) return VoiceState::Stopped;
  const int ch = it->second.channel;
  if (m_channelOwner[static_cast<size_t>(ch)] != voice || !Mix_Playing(ch)) return VoiceState::Stopped;
  return Mix_Paused(ch) ? VoiceState::Paused : VoiceState::Playing;
}

void SdlMixerBackend::advance() {
  std::erase_if(m_voices, [this](const auto& entry) {
    const int ch = entry.second.channel;
    return m_channelOwner[static_cast<size_t>(ch)] != entry.first || !Mix_Playing(ch);
  });
  for (auto it = m_decoded.begin(); it != m_decoded.end();) {
    if (it->second.clip.expired()) {
      release(it->second);
      it = m_decoded.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace host::audio
