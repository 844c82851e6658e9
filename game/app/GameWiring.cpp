#include "game/app/GameWiring.h"

#include <mutex>

#include "game/platform/PlatHelper.h"
#include "game/platform/ysdkscript.h"

#include "game/ads/AdMgr.h"
#include "game/ads/AdSchemas.h"
#include "game/ads/PackageAdProvider.h"
#include "game/audio/SoundMgr.h"
#include "game/core/Tools.h"
#include "game/flow/FlowSchemas.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/level/LevelSchemas.h"
#include "game/level/MapMgr.h"
#include "game/resources/ABUpdateMgr.h"
#include "game/resources/ConfigMgr.h"
#include "game/resources/LoadMgr.h"
#include "game/telemetry/HTTP.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageSchemas.h"
#include "game/ui/TipView.h"
#include "host/audio/clip.h"
#include "host/content/schema.h"
#include "host/content/template.h"
#include "host/core/engine.h"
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
    LoadMgr::Instance()->LoadAsset(
        path, [done](LoadMgr::AssetRef a) { done(std::move(a)); }, true);
  };
  // A table that failed to download asks the player in the message box.
  ConfigMgr::askRetry = [](const std::string& title, const std::string& message, ConfigMgr::Choice ok,
                           ConfigMgr::Choice cancel) {
    MainGuiMgr* gui = MainGuiMgr::Ins();
    if (!gui) return;  // nobody to ask: the boot stays here (Ins has said why)
    gui->OpenUI(UIType::PageWanted, {}, {title, message, CallBack(std::move(ok)), CallBack(std::move(cancel))});
  };
  // The hot update asks in the message box too: OK goes on (downloads, or retries), Cancel quits the game.
  ABUpdateMgr::showWindow = [](ABUpdateMgr::Ask, const std::string& title, const std::string& message,
                               ABUpdateMgr::Action ok) {
    MainGuiMgr* gui = MainGuiMgr::Ins();
    if (!gui) return;
    CallBack quit = [] {
      if (host::Engine* e = host::Engine::current()) e->quit(0);
    };
    gui->OpenUI(UIType::PageWanted, {}, {title, message, CallBack(std::move(ok)), quit});
  };
  // The legal documents open in the web view page.
  PlatHelper::openWebPage = [](const std::string& url) {
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PageWebView, {}, {url});
  };
  // Effects are templates from the content packs, shown while a level map is in place.
  Tools::effectSource->load = [](const std::string& path, std::function<void(Tools::EffectTemplate)> done) {
    LoadMgr::Instance()->LoadAsset(
        path, [done](LoadMgr::AssetRef a) { done(std::dynamic_pointer_cast<const host::content::Template>(a)); });
  };
  Tools::effectSource->mapPresent = [] { return MapMgr::Instance() != nullptr; };
  // The pages' ad requests stay granted at once (AdMgr's Skip switch) unless the ad settings route them to the ad
  // package's network.
  PackageAdProvider::AttachIfChosen();
  // The telemetry login's token and the installation's identifier live in the player's record, saved when they
  // change. Before the record is read (the boot reads it after the tables) the client sees none.
  TelemetryHooks& t = HTTP::hooks;
  t.readToken = [] {
    PlayerDataMgr* m = PlayerDataMgr::Instance();
    return m->playerData ? m->playerData->_token : std::string();
  };
  t.readUuid = [] {
    PlayerDataMgr* m = PlayerDataMgr::Instance();
    return m->playerData ? m->playerData->_uuid : std::string();
  };
  t.writeToken = [](const std::string& token) {
    PlayerDataMgr* m = PlayerDataMgr::Instance();
    if (!m->playerData) return;
    m->playerData->_token = token;
    m->Save();
  };
  t.writeUuid = [](const std::string& uuid) {
    PlayerDataMgr* m = PlayerDataMgr::Instance();
    if (!m->playerData) return;
    m->playerData->_uuid = uuid;
    m->Save();
  };
  // The ad manager's toasts go to the tip view.
  AdMgr::showToast = [](const std::string& text) {
    if (MainGuiMgr* gui = MainGuiMgr::Find(); gui && gui->tipView) gui->tipView->ShowTips(text, 1, 0);
  };
}

namespace {
void registerAll(const host::physics::Layers& layers) {
  host::physics::registerSchemas(layers);
  host::audio::registerAudio();
  registerSoundSchemas();
  host::render::registerSchemas();
  host::ui::registerSchemas();
  RegisterPageSchemas();  // pages inherit PageBase's fields, so after the UI controls
  RegisterFlowSchemas();
  RegisterLevelSchemas();  // the in-game page inherits PageBase too
  RegisterAdSchemas();
  RegisterPlatformSchemas();
  if (!host::content::schemas().find("HTTP")) host::content::schemas().add<HTTP>("HTTP");
}
}  // namespace

void RegisterGameSchemas(const host::physics::Layers& layers) {
  // Once per process: the component types are code, the same for every run, and applications may start on threads
  // side by side while others load templates through them (the level checker's trials).
  static std::once_flag once;
  std::call_once(once, [&layers] { registerAll(layers); });
}
