#include "game/app/GameWiring.h"

#include <optional>

#include "game/audio/SoundMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/resources/LoadMgr.h"
#include "host/content/template.h"
#include "host/physics/layers.h"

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
  // Templates may name physics layers ("createwall", "Player" ...).
  host::content::setLayerResolver([](std::string_view name) -> std::optional<int> {
    const int layer = host::physics::nameToLayer(name);
    if (layer < 0) return std::nullopt;
    return layer;
  });
}
