#include "game/app/Modes.h"

#include <fstream>
#include <functional>
#include <sstream>

#include "demos/physics/physics_demo.h"
#include "demos/render/showcase.h"
#include "demos/ui/showcase.h"
#include "game/app/Application.h"
#include "game/app/LevelPlay.h"
#include "game/audio/MusicName.h"
#include "game/audio/SoundMgr.h"
#include "game/flow/GameEnter.h"
#include "game/level/AttemptRecord.h"
#include "host/content/template.h"
#include "host/core/log.h"

namespace {

bool openBootScene(host::Engine& engine, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto scene =
      in ? host::content::Template::fromSource(text.str(), file, host::content::AssetKind::Scene, error) : nullptr;
  if (!scene) {
    host::logError("--boot-scene " + file + ": " + (in ? error : "cannot be read"));
    return false;
  }
  engine.replaceScenes(scene->buildScene(scene->name()));
  return true;
}

bool playSound(host::Engine& engine, const std::string& name) {
  // Listening to one sound: the flow controller (build settings, the loader's routine host) and the built packs the
  // clip is loaded from.
  levelplay::CreateGameNodes();
  if (!levelplay::InstallBuiltPacks()) return false;
  SoundMgr* sounds = SoundMgr::Instance();
  if (!sounds) {
    host::Node* node = engine.createNode("SoundMgr");
    engine.markPersistent(node);
    sounds = createSoundMgr(node);
  }
  if (name == MusicName::bgm)
    sounds->PlayMusic(name, true);
  else
    sounds->PlaySound(name, 1);
  return true;
}

}  // namespace

bool StartMode(Application& app, const Mode& mode, int levels, bool builtTree) {
  host::Engine& engine = app.engine();
  bool ok = true;
  if (mode.showcase) {
    ok = host::ui::openShowcase() != nullptr;
  } else if (mode.renderShowcase) {
    host::render::buildShowcase(engine);
  } else if (mode.physicsDemo) {
    host::physics::buildPhysicsDemo(engine);
  } else if (!mode.playSound.empty()) {
    ok = playSound(engine, mode.playSound);
  } else if (!mode.bootScene.empty()) {
    ok = openBootScene(engine, mode.bootScene);
  } else if (!mode.replay.empty()) {
    AttemptRecord record;
    std::string error;
    if (!AttemptRecord::read(mode.replay, record, error) || record.level > levels) {
      host::logError("--replay " + mode.replay + ": " + (error.empty() ? "no such level is built" : error));
      return false;
    }
    levelplay::CreateGameNodes();
    ok = levelplay::InstallBuiltPacks();
    if (ok) levelplay::StartReplay(record);
  } else if (mode.level > 0 || mode.autoplay) {
    // Straight into a level, past the home page, as GameMgr.GameStart starts one.
    levelplay::CreateGameNodes();  // the flow controller first: it holds the build settings the pack folder comes from
    ok = levelplay::InstallBuiltPacks();
    if (ok && mode.autoplay)
      levelplay::StartAutoplay(mode.level > 0 ? mode.level : 1, levels);
    else if (ok)
      levelplay::StartLevelPlay(mode.level);
  } else {
    // Until the hot update downloads the packs, a boot from the built tree puts the packs built beside inkway into
    // the pack folder, as the update would, so the menu scene and the sounds load.
    std::function<void()> opened;
    if (builtTree) opened = [] { levelplay::InstallBuiltPacks(); };
    ok = BootGame(std::move(opened));
  }
  if (ok) host::logInfo("inkway started");
  return ok;
}
