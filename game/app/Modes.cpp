#include "game/app/Modes.h"

#include <functional>
#include <optional>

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
#include "host/io/files.h"

namespace {

bool openBootScene(host::Engine& engine, const std::string& file) {
  std::string error;
  const std::optional<std::string> text = host::io::readFile(file, &error, kMaxBootSceneBytes);
  auto scene =
      text ? host::content::Template::fromSource(*text, file, host::content::AssetKind::Scene, error) : nullptr;
  if (!scene) {
    host::logError("--boot-scene " + file + ": " + error);
    return false;
  }
  engine.replaceScenes(scene->buildScene(scene->name()));
  return true;
}

bool playSound(const std::string& name) {
  // Listening to one sound: the boot node (build settings, the loader's routine host, the sound manager) and the
  // built packs the clip is loaded from.
  return levelplay::BootThen([name] {
    levelplay::HotUpdateThen([name] {
      SoundMgr* sounds = SoundMgr::Instance();
      if (!sounds) return;
      if (name == MusicName::bgm)
        sounds->PlayMusic(name, true);
      else
        sounds->PlaySound(name, 1);
    });
  });
}

}  // namespace

bool StartMode(Application& app, const Mode& mode, int levels) {
  host::Engine& engine = app.engine();
  bool ok = true;
  if (mode.showcase) {
    ok = host::ui::openShowcase() != nullptr;
  } else if (mode.renderShowcase) {
    host::render::buildShowcase(engine);
  } else if (mode.physicsDemo) {
    host::physics::buildPhysicsDemo(engine);
  } else if (!mode.playSound.empty()) {
    ok = playSound(mode.playSound);
  } else if (!mode.bootScene.empty()) {
    ok = openBootScene(engine, mode.bootScene);
  } else if (!mode.replay.empty()) {
    AttemptRecord record;
    std::string error;
    if (!AttemptRecord::read(mode.replay, record, error) || record.level > levels) {
      host::logError("--replay " + mode.replay + ": " + (error.empty() ? "no such level is built" : error));
      return false;
    }
    ok = levelplay::BootThen([record] { levelplay::HotUpdateThen([record] { levelplay::StartReplay(record); }); });
  } else if (mode.level > 0 || mode.autoplay) {
    // Straight into a level, past the home page, as GameMgr.GameStart starts one. The boot node first: its flow
    // controller holds the build settings and hosts the hot update, which brings the packs (its size prompt
    // accepted) before the level loads.
    const int first = mode.level > 0 ? mode.level : 1;
    const bool autoplay = mode.autoplay;
    ok = levelplay::BootThen([autoplay, first, levels, level = mode.level] {
      levelplay::HotUpdateThen([autoplay, first, levels, level] {
        if (autoplay)
          levelplay::StartAutoplay(first, levels);
        else
          levelplay::StartLevelPlay(level);
      });
    });
  } else {
    // The boot scene's loading page runs the tables, the hot update and the menu scene.
    ok = BootGame();
  }
  if (ok) host::logInfo("inkway started");
  return ok;
}
