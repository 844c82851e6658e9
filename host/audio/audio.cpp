#include "host/audio/audio.h"

#include <atomic>
#include <cassert>

#include "host/audio/null_backend.h"
#ifdef __EMSCRIPTEN__
#include "host/audio/webaudio_backend.h"
#else
#include "host/audio/sdl_backend.h"
#endif
#include "host/core/log.h"

namespace host::audio {
namespace {
std::atomic<uint64_t> g_generations{0};
}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : m_backend(std::move(backend)) {
  assert(m_backend && "an audio system needs a backend");
  m_generation = ++g_generations;
}

AudioSystem::~AudioSystem() = default;

std::unique_ptr<AudioBackend> AudioSystem::openBackend(bool headless) {
  if (headless) return std::make_unique<NullAudioBackend>();
  std::string error;
#ifdef __EMSCRIPTEN__
  if (auto web = WebAudioBackend::open(&error)) {
    logInfo("audio: playing through Web Audio");
    return web;
  }
#else
  if (auto sdl = SdlMixerBackend::open(&error)) {
    logInfo("audio: playing on the sound device");
    return sdl;
  }
#endif
  logWarning("audio: no sound device (" + error + "), sounds are recorded but not played");
  return std::make_unique<NullAudioBackend>();
}

NullAudioBackend* AudioSystem::nullBackend() { return dynamic_cast<NullAudioBackend*>(m_backend.get()); }

void AudioSystem::onEndOfFrame() { m_backend->advance(); }

}  // namespace host::audio
