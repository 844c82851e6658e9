#include "game/app/GameWiring.h"

#include "game/audio/SoundMgr.h"
#include "game/flow/FlowSchemas.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/level/LevelSchemas.h"
#include "game/resources/LoadMgr.h"
#include "game/ui/PageSchemas.h"
#include "host/audio/clip.h"
#include "host/physics/schemas.h"
#include "host/render/schemas.h"
#include "host/ui/schemas.h"

void wireGameServices() {
  // The music and sound switches live in the player's record.
  SoundMgr::Switches& s = SoundMgr::switches();
  s.IsMusiceMute = [] { return PlayerDataMgr::Instance()->IsMusiceMute(); };
  s.IsSoundMute = [] { return PlayerDataMgr::Instance()->IsSoundMute(); };
  s.SetMusicMute = [](bool mute) { PlayerDataMgr::Instance()->SetMusicMute(mute); };
  s.SetSoundMute = [](bool mute) { PlayerDataMgr::Instance()->SetSoundMute(mute); };
  // Clips come from the content packs, like every other asset.
  SoundMgr::loader = [](const std::string& path, std::function<void(std::shared_ptr<host::content::Asset>)> done) {
    LoadMgr::Instance()->LoadAsset(path, [done](LoadMgr::AssetRef a) { done(std::move(a)); }, true);
  };
}

void RegisterGameSchemas(const host::physics::Layers& layers) {
  host::physics::registerSchemas(layers);
  host::audio::registerAudio();
  registerSoundSchemas();
  host::render::registerSchemas();
  host::ui::registerSchemas();
  RegisterPageSchemas();  // pages inherit PageBase's fields, so after the UI controls
  RegisterFlowSchemas();
  RegisterLevelSchemas();  // the in-game page inherits PageBase too
}
