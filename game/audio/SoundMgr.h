#pragma once
// The sound manager: one looping music track on the music source and one-shot effects on the effects source,
// with the player's music and sound switches.
//
// Clips are loaded by name on first use from the asset path "Sound/" + name and kept for the rest of the process
// (audioClip), so a sound starts a little after it is first asked for and at once afterwards. Two requests for a
// clip still loading both play once it has arrived.
//
// The saved switches apply when the manager starts: the music source is muted when the save says the music is off
// (and no track starts), the effects source when the sound is off.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/core/Singleton.h"
#include "host/audio/clip.h"
#include "host/audio/source.h"
#include "host/content/asset.h"
#include "host/core/context.h"

class SoundMgr : public ComponentSingleton<SoundMgr> {
 public:
  using ClipPtr = host::audio::ClipPtr;
  /// Loads an asset path and answers once (possibly before returning) with the asset or nothing.
  using AssetLoader =
      std::function<void(const std::string& path, std::function<void(std::shared_ptr<host::content::Asset>)>)>;

  /// Plays the music (set with the scene content).
  host::Weak<host::audio::AudioSource> musicAudio;
  /// Plays the sound effects (set with the scene content).
  host::Weak<host::audio::AudioSource> soundAudio;
  /// Clips loaded so far, by asset path; an entry (a clip, or nothing for a path that did not load) is never removed.
  std::map<std::string, ClipPtr> audioClip;

  /// Stores the music switch in the player's record and mutes or unmutes the music source. Switching the music
  /// back on starts the track that was asked for while it was off.
  void SetMusicMute(bool mute);
  /// Stores the sound switch in the player's record and mutes or unmutes the effects source.
  void SetSoundMute(bool mute);
  /// Unless the music is switched off: loads `mName` and plays it on the music source, after stopping what played.
  /// The latest request wins when several are still loading.
  void PlayMusic(const std::string& mName, bool loop);
  /// Unless the sound is switched off: loads `mName` and plays it once over the other effects.
  void PlaySound(const std::string& mName, float volumenum);
  /// Unless the sound is switched off: plays `clip` once at full volume (buttons that carry their own clip).
  void PlaySound(const ClipPtr& clip);
  /// Plays `clip` once on the effects source at `volumenum`, pitch 1, over whatever is playing.
  void _PlaySound(const ClipPtr& clip, float volumenum);
  void StopMusic();
  void StopSound();
  /// Pause and resume the music (around full-screen ads), unless the music is switched off.
  void PauseMusic();
  void ResumeMusic();
  /// The clip `mName` from the cache at once, or loaded and then cached; `callback` gets nothing for a path that
  /// does not load.
  void LoadMusic(const std::string& mName, std::function<void(ClipPtr)> callback);

  /// Where the player's switches are kept: the player's record. Replaceable so the manager can run before (or
  /// without) the save; by default the switches are kept here, in memory.
  struct Switches {
    std::function<bool()> IsMusiceMute;
    std::function<bool()> IsSoundMute;
    std::function<void(bool)> SetMusicMute;
    std::function<void(bool)> SetSoundMute;
  };
  static Switches& switches();

  /// How clips are loaded. By default: the rendered sound files in the runtime folder (soundFolder), answered in
  /// the end-of-frame step after the request, as an asset load would.
  static inline host::PerEngine<AssetLoader> loader;
  /// The default loader (wrapped by tests that count loads).
  static void loadRenderedSound(const std::string& path,
                                std::function<void(std::shared_ptr<host::content::Asset>)> done);
  /// The folder of the default loader: "<name>.wav" for the path "Sound/<name>".
  static std::string& soundFolder();

  void onCreated() override;
  void start() override;

 private:
  void applySavedSwitches();
  struct WantedMusic {
    std::string name;
    bool loop = false;
  };
  std::optional<WantedMusic> m_wantedMusic;  // asked for while the music was off
  uint64_t m_musicRequest = 0;               // serial of the latest PlayMusic
};

/// Gives `node` a sound manager with its two sources on the children "Music" (looping) and "Sound", for boot code
/// and tools that have no scene content for it. Returns the registered manager.
SoundMgr* createSoundMgr(host::Node* node);

/// Lets templates carry "SoundMgr" with its "musicAudio" and "soundAudio" sources (paths of their nodes).
void registerSoundSchemas();
