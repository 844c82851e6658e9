#pragma once
// The audio facility: owns the backend and plugs it into the frame loop. Audio sources (source.h) play through the
// current engine's AudioSystem and stay silent while it has none.
//
//   engine.add<host::audio::AudioSystem>(host::audio::AudioSystem::openBackend(headless));  // the application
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
  /// Built by Engine::add.
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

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

 private:
  std::unique_ptr<AudioBackend> m_backend;
  uint64_t m_generation = 0;
};

}  // namespace host::audio
