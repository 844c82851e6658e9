// inkway: the game's executable.
#include <CLI/CLI.hpp>

#include "game/app/GameWiring.h"


#include "game/audio/MusicName.h"
#include "game/audio/SoundMgr.h"
#include "game/flow/FlowSchemas.h"
#include "game/flow/FlowScriptSteps.h"
#include "game/flow/GameEnter.h"
#include "game/level/LevelSchemas.h"
#include "game/resources/GameConfig.h"
#include "game/ui/PageSchemas.h"
#include "game/ui/PageScriptSteps.h"
#include "host/audio/audio.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/content/library.h"
#include "demos/physics/physics_demo.h"
#include "host/physics/schemas.h"
#include "host/physics/world.h"
#include "host/input/frontend.h"
#include "host/io/data_dir.h"
#include "host/render/schemas.h"
#include "demos/render/showcase.h"
#include "host/tween/tween.h"
#include "host/ui/schemas.h"
#include "demos/ui/showcase.h"
#include "host/ui/ui_bridge.h"
#include "host/io/files.h"
#include "tools/levelcheck/level_check.h"
#include "tools/levelcheck/level_play.h"

int main(int argc, char** argv) {
  CLI::App app{"Inkway: draw one stroke, get the car to the flag."};
  bool headless = false;
  int64_t frames = -1;
  std::string logFile;
  app.add_flag("--headless", headless, "Run without a window or audio device");
  app.add_option("--frames", frames, "Stop after N frames");
  app.add_option("--log", logFile, "Also write the log to FILE");
  host::input::FrontendOptions front;
  app.add_option("--screen", front.screen, "Screen size in pixels, WxH (default: 750x1334, or a window fitting the display)");
  app.add_option("--screenshot", front.screenshot, "Write a PNG of the last frame to FILE");
  app.add_option("--script", front.script, "Play scripted input from FILE (see docs/script.md)");
  std::string cdn;
  app.add_option("--cdn", cdn, "Object-storage endpoint URL (default: the file:// URL of the cdn/ tree beside inkway)");
  std::string dataDir;
  app.add_option("--data-dir", dataDir, "App data directory: preferences, save, packs (default: $XDG_DATA_HOME/inkway)");
  std::string playSound;
  app.add_option("--play-sound", playSound, "Play the game's sound NAME at start (bgm loops), to listen to it");
  bool showcase = false;
  app.add_flag("--showcase", showcase, "Show the UI showcase page (every control) instead of the game");
  bool renderShowcase = false;
  app.add_flag("--render-showcase", renderShowcase, "Show the level-like scene of the game's look instead of the game");
  bool physicsDemo = false;
  app.add_flag("--physics-demo", physicsDemo, "Show the physics playground: the toy car crossing a gap over a dropped stroke");
  int level = 0;
  app.add_option("--level", level, "Play level N at once (the built packs are installed as a hot update would)");
  bool autoplay = false;
  app.add_flag("--autoplay", autoplay, "Play every level in order, drawing each guide path, and log each outcome");
  bool checkLevels = false;
  app.add_flag("--check-levels", checkLevels, "Play every level headless and check its guide path wins (exit 1 if not)");
  std::string bootScene;
  app.add_option("--boot-scene", bootScene, "Start from the scene source FILE (.scene.json) instead of the boot scene");
  CLI11_PARSE(app, argc, argv);

  if (!logFile.empty()) host::setLogFile(logFile);
  if (!cdn.empty()) GameConfig::SetEndpoint(cdn);
  host::io::setDataDir(dataDir);
  front.headless = headless || checkLevels;
  RegisterPageScriptSteps();  // before the script loads
  RegisterFlowScriptSteps();
  levelplay::RegisterLevelScriptSteps();
  auto frontend = host::input::Frontend::open(front);  // window (when a display is there), renderer, input
  if (!frontend) return 2;
  host::EngineSettings settings;
  settings.headless = !frontend->windowed();
  host::Engine engine(settings);
  // Physics before any template loads: layers by name, fixed step and gravity from the project settings.
  host::physics::PhysicsWorld physics(
      engine, host::physics::loadPhysicsSettings(host::content::runtimeDir() + "/resources/ProjectSettings.json"));
  wireGameServices();
  RegisterGameSchemas(physics.layers());
  host::audio::AudioSystem audio(host::audio::AudioSystem::openBackend(settings.headless));
  frontend->attach(engine, frames);
  if (renderShowcase) host::render::buildShowcase(engine);
  host::ui::UiSystem ui(engine);  // UI events in frame step 3, canvases painted by the renderer
  host::ui::UiBridge uiBridge(ui, frontend->renderer());
  host::tween::Tweens tweens(engine);
  if (showcase && !host::ui::openShowcase()) return 2;
  if (checkLevels) return levelplay::CheckLevels(1, levelplay::BuiltLevelCount());
  if (!bootScene.empty()) {
    std::string error;
    const std::optional<std::string> text = host::io::readFile(bootScene, &error);
    auto scene = text ? host::content::Template::fromSource(*text, bootScene, host::content::AssetKind::Scene, error)
                      : nullptr;
    if (!scene) {
      host::logError("--boot-scene " + bootScene + ": " + (text ? error : "cannot be read (" + error + ")"));
      return 2;
    }
    engine.replaceScenes(scene->buildScene(scene->name()));
  } else if (level > 0 || autoplay) {
    // Until the loading and home pages lead there: straight into a level, as GameMgr.GameStart starts one.
    levelplay::CreateGameNodes();  // the flow controller first: it holds the build settings the pack folder comes from
    if (!levelplay::InstallBuiltPacks()) return 2;
    if (autoplay)
      levelplay::StartAutoplay(level > 0 ? level : 1, levelplay::BuiltLevelCount());
    else
      levelplay::StartLevelPlay(level);
  } else if (!playSound.empty() && !showcase && !renderShowcase && !physicsDemo) {
    // Listening to one sound: the flow controller (build settings, the loader's routine host) and the built packs
    // the clip is loaded from.
    levelplay::CreateGameNodes();
    if (!levelplay::InstallBuiltPacks()) return 2;
  } else if (!showcase && !renderShowcase && !physicsDemo && playSound.empty()) {
    // Until the hot update downloads the packs, a boot from the built tree (no --cdn) puts the packs built beside
    // inkway into the pack folder, as the update would, so the menu scene and the sounds load.
    std::function<void()> opened;
    if (cdn.empty()) opened = [] { levelplay::InstallBuiltPacks(); };
    if (!BootGame(std::move(opened))) return 2;
  }
  if (physicsDemo) host::physics::buildPhysicsDemo(engine);
  host::logInfo("inkway started");
  if (!playSound.empty()) {
    SoundMgr* sounds = SoundMgr::Instance();
    if (!sounds) {
      host::Node* node = engine.createNode("SoundMgr");
      engine.markPersistent(node);
      sounds = createSoundMgr(node);
    }
    if (playSound == MusicName::bgm)
      sounds->PlayMusic(playSound, true);
    else
      sounds->PlaySound(playSound, 1);
  }
  return engine.run(frames);
}
