#pragma once
// The audio facility: owns the backend and plugs it into the frame loop. One AudioSystem is current at a time;
// audio sources (source.h) play through it and stay silent while none exists.
//
//   host::audio::AudioSystem audio(host::audio::AudioSystem::openBackend(headless));  // in main
//   auto* music = node->addComponent<host::audio::AudioSource>();
//   music->setClip(clip); music->setLoop(true); music->play();
//
// Tests give it a NullAudioBackend and read what would have been heard through nullBackend().

#include <memory>

#include "host/audio/backend.h"
#include "host/core/engine.h"

namespace host::audio {

class NullAudioBackend;

class AudioSystem final : public System {
 public:
  /// Becomes the current audio system and joins the current engine's frame loop (if an engine exists).
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The current audio system, or nullptr.
  static AudioSystem* current();

  /// The backend for this run: the null one when `headless` or when no sound device opens (the reason is logged),
  /// else SDL2_mixer on the default device.
  static std::unique_ptr<AudioBackend> openBackend(bool headless);

  AudioBackend& backend() { return *m_backend; }
  /// Different for every audio system made in this process, so voices of an earlier one are never confused with
  /// this one's.
  uint64_t generation() const { return m_generation; }
  /// The backend as the null backend, or nullptr when sound really plays.
  NullAudioBackend* nullBackend();

  /// Once a frame: the backend forgets finished voices and releases clips nobody holds.
  void onEndOfFrame() override;
  void onEngineDestroyed() override { m_engine = nullptr; }

 private:
  std::unique_ptr<AudioBackend> m_backend;
  Engine* m_engine = nullptr;
  uint64_t m_generation = 0;
};

}  // namespace host::audio
