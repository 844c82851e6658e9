#include "game/audio/SoundMgr.h"

#include "game/core/DelegateMgr.h"
#include "host/content/library.h"
#include "host/content/schema.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/node.h"
#include "host/core/context.h"

namespace {

const std::string kSoundPath = "Sound/";  // the clip named N is the asset "Sound/" + N

}  // namespace

// The rendered sound "<folder>/<name>.wav", answered at the end of the frame of the request.
void SoundMgr::loadRenderedSound(const std::string& path,
                                 std::function<void(std::shared_ptr<host::content::Asset>)> done) {
  const std::string file = SoundMgr::soundFolder() + "/" + path.substr(path.find('/') + 1) + ".wav";
  auto answer = [file, done = std::move(done)] {
    std::string error;
    auto clip = host::audio::AudioClip::loadFile(file, &error);
    if (!clip) host::logError("sound not loaded: " + error);
    if (done) done(clip);
  };
  if (host::Engine* e = host::Engine::current())
    e->atEndOfFrame(std::move(answer));
  else
    answer();
}

SoundMgr::Switches& SoundMgr::switches() {
  // Unwired, the switches are two flags of the run's own.
  static host::PerEngine<bool> music, sound;
  static host::PerEngine<Switches> s = Switches{[] { return *music; }, [] { return *sound; },
                                                [](bool m) {
                                                  *music = m;
                                                  DelegateMgr::soundChange->Raise();
                                                },
                                                [](bool m) {
                                                  *sound = m;
                                                  DelegateMgr::soundChange->Raise();
                                                }};
  return *s;
}

std::string& SoundMgr::soundFolder() {
  static std::string folder = host::content::runtimeDir() + "/sound";
  return folder;
}

void SoundMgr::onCreated() { ComponentSingleton<SoundMgr>::onCreated(); }

void SoundMgr::start() { applySavedSwitches(); }

void SoundMgr::applySavedSwitches() {
  if (musicAudio) musicAudio->setMute(switches().IsMusiceMute());
  if (soundAudio) soundAudio->setMute(switches().IsSoundMute());
}

void SoundMgr::SetMusicMute(bool mute) {
  switches().SetMusicMute(mute);
  if (musicAudio) musicAudio->setMute(mute);
  if (!mute && m_wantedMusic) {
    WantedMusic wanted = *m_wantedMusic;
    m_wantedMusic.reset();
    if (!musicAudio || !musicAudio->isPlaying()) PlayMusic(wanted.name, wanted.loop);
  }
}

void SoundMgr::SetSoundMute(bool mute) {
  switches().SetSoundMute(mute);
  if (soundAudio) soundAudio->setMute(mute);
}

void SoundMgr::PlayMusic(const std::string& mName, bool loop) {
  if (switches().IsMusiceMute()) {
    m_wantedMusic = WantedMusic{mName, loop};
    return;
  }
  m_wantedMusic.reset();
  const uint64_t request = ++m_musicRequest;
  host::Weak<SoundMgr> self(this);
  LoadMusic(mName, [self, request, loop](ClipPtr clip) {
    SoundMgr* mgr = self.get();
    if (!mgr || !clip || request != mgr->m_musicRequest || !mgr->musicAudio) return;
    host::audio::AudioSource* music = mgr->musicAudio.get();
    music->stop();
    music->setClip(clip);
    music->setLoop(loop);
    music->play();
  });
}

void SoundMgr::PlaySound(const std::string& mName, float volumenum) {
  if (switches().IsSoundMute()) return;
  host::Weak<SoundMgr> self(this);
  LoadMusic(mName, [self, volumenum](ClipPtr clip) {
    if (SoundMgr* mgr = self.get(); mgr && clip) mgr->_PlaySound(clip, volumenum);
  });
}

void SoundMgr::PlaySound(const ClipPtr& clip) {
  if (!switches().IsSoundMute()) _PlaySound(clip, 1.0f);
}

void SoundMgr::_PlaySound(const ClipPtr& clip, float volumenum) {
  if (!soundAudio || !clip) return;
  host::audio::AudioSource* sound = soundAudio.get();
  sound->setPitch(1.0f);
  sound->setVolume(volumenum);
  sound->setClip(clip);
  sound->playOneShot(clip);
  sound->setLoop(false);
}

void SoundMgr::StopMusic() {
  if (musicAudio) musicAudio->stop();
}

void SoundMgr::StopSound() {
  if (soundAudio) soundAudio->stop();
}

void SoundMgr::PauseMusic() {
  if (!switches().IsMusiceMute() && musicAudio) musicAudio->pause();
}

void SoundMgr::ResumeMusic() {
  if (!switches().IsMusiceMute() && musicAudio) musicAudio->resume();
}

void SoundMgr::LoadMusic(const std::string& mName, std::function<void(ClipPtr)> callback) {
  const std::string path = kSoundPath + mName;
  if (auto it = audioClip.find(path); it != audioClip.end()) {
    if (callback) callback(it->second);
    return;
  }
  host::Weak<SoundMgr> self(this);
  auto arrived = [self, path, callback = std::move(callback)](std::shared_ptr<host::content::Asset> asset) {
    ClipPtr clip = std::dynamic_pointer_cast<const host::audio::AudioClip>(asset);
    // The first result to arrive for a path is the one kept (a second load may have been under way).
    if (SoundMgr* mgr = self.get()) mgr->audioClip.try_emplace(path, clip);
    if (callback) callback(clip);
  };
  (*loader ? *loader : AssetLoader(loadRenderedSound))(path, std::move(arrived));
}

SoundMgr* createSoundMgr(host::Node* node) {
  auto* music = node->createChild("Music")->addComponent<host::audio::AudioSource>();
  music->setLoop(true);
  auto* sound = node->createChild("Sound")->addComponent<host::audio::AudioSource>();
  auto* mgr = node->addComponent<SoundMgr>();
  mgr->musicAudio = music;
  mgr->soundAudio = sound;
  return SoundMgr::Instance();
}

void registerSoundSchemas() {
  host::content::schemas()
      .add<SoundMgr>("SoundMgr")
      .field("musicAudio", &SoundMgr::musicAudio)
      .field("soundAudio", &SoundMgr::soundAudio);
}
