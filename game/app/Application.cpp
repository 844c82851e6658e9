#include "game/app/Application.h"

#include <chrono>
#include <optional>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "game/ads/AdScriptSteps.h"
#include "game/ads/AdSettings.h"
#include "game/app/GameWiring.h"
#include "game/app/LevelPlay.h"
#include "game/flow/FlowScriptSteps.h"
#include "game/flow/GameEnter.h"
#include "game/platform/AndroidMgr.h"
#include "game/platform/PlatHelper.h"
#include "game/resources/GameConfig.h"
#include "game/telemetry/HTTP.h"
#include "game/telemetry/TelemetryScriptSteps.h"
#include "game/ui/PageScriptSteps.h"
#include "host/audio/audio.h"
#include "host/content/library.h"
#include "host/content/pack.h"
#include "host/content/scene_loader.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/http.h"
#include "host/io/prefs.h"
#include "host/physics/layers.h"
#include "host/physics/world.h"
#include "host/platform/activity.h"
#include "host/platform/haptics.h"
#include "host/platform/messages.h"
#include "host/platform/script_steps.h"
#include "host/platform/web_view.h"
#include "host/tween/tween.h"
#include "host/ui/ui_bridge.h"
#include "host/ui/ui_system.h"

namespace {

// 1. Where the run writes and reads: the log file, the run's options (the object-storage endpoint, the log server,
//    the platform shown, the legal documents' host) and the data directory, before anything logs to the file,
//    fetches, reports or reads the save and the preferences. False (logged) when the data directory is unusable.
bool useRunOptions(const ApplicationOptions& options) {
  if (!options.logFile.empty()) host::setLogFile(options.logFile);
  RunOptions::current() = options;
  host::io::setDataDir(options.dataDir);
  if (std::string why; !host::io::dataDirUsable(&why)) {
    host::logError(why + "; choose another with --data-dir");
    return false;
  }
  return true;
}

// The web view's mode the command line names (auto when it names none); nothing, logged, for an unknown name.
std::optional<host::platform::WebViewMode> webViewModeOf(const std::string& name) {
  if (name.empty()) return host::platform::WebViewMode::Auto;
  const std::optional<host::platform::WebViewMode> mode = host::platform::WebViewModeFromName(name);
  if (!mode) host::logError("--web-view: no mode \"" + name + "\" (auto, window, browser or record)");
  return mode;
}

// 2. The script step kinds, before the first frame checks the script against them.
void registerScriptSteps() {
  RegisterPageScriptSteps();
  RegisterAdScriptSteps();
  RegisterFlowScriptSteps();
  levelplay::RegisterLevelScriptSteps();
  RegisterTelemetryScriptSteps();
  host::platform::RegisterPlatformScriptSteps();
}

// The systems, in the order they run within each frame step and the reverse of the order they are destroyed in.
void addSystems(host::Engine& engine, std::unique_ptr<host::input::Frontend> frontend,
                const ApplicationOptions& options, const host::physics::ProjectSettings& project,
                host::platform::WebViewMode webViewMode, bool headless) {
  // 5. Frontend, then input and the renderer: the frontend hands the script over before input runs it, and asks for
  //    the closing screenshot before the renderer draws; torn down last, its window outlives the renderer's GL objects.
  host::input::Frontend& front = engine.adopt(std::move(frontend));
  front.attach(engine, options.frames);
  //    Then the platform's messages to the game: delivered in frame step 1 after input (which the frontend added),
  //    so one a script step posts arrives at the start of the next frame, before the UI and the game's updates.
  auto& platformMessages = engine.add<host::platform::PlatformMessages>();
  // 6. Physics, before any template loads: template layer names resolve through its layers.
  engine.add<host::physics::PhysicsWorld>(project.physics);
  // 7. Transfers (frame step 2): HTTP, then pack reads. Then the preference flush (step 10) and scene loads (step 8).
  engine.add<host::io::HttpClient>();
  engine.add<host::content::PackReads>();
  engine.add<host::io::PrefsFlush>();
  engine.add<host::content::SceneLoads>();
  // 8. What the player hears and feels: audio (the null backend headless) and haptics.
  engine.add<host::audio::AudioSystem>(host::audio::AudioSystem::openBackend(headless));
  engine.add<host::platform::Haptics>();
  //    The app's activity (a desktop stand-in) with its UI thread; what it reports back goes to the messages above.
  engine.add<host::platform::ActivityBridge>(std::make_unique<host::platform::DesktopActivity>(
      [&platformMessages](std::string target, std::string method, std::string text) {
        platformMessages.post(std::move(target), std::move(method), std::move(text));
      }));
  //    The web view over the game window (the legal documents): it reads its helper's answers and follows the
  //    window in the late update; headless it records and fetches through the HTTP client above.
  host::platform::WebViewOptions web;
  web.mode = webViewMode;
  web.headless = headless;
  if (host::render::Window* window = front.window())
    web.windowPlace = host::platform::PlaceOfSdlWindow(window->handle());
  engine.add<host::platform::WebView>(std::move(web));
  // 9. The UI (events in frame step 3), the bridge that feeds it the pointer and paints it through the renderer (so
  //    after both), and tweens (step 8, after the scene loads are handed over).
  auto& ui = engine.add<host::ui::UiSystem>();
  engine.add<host::ui::UiBridge>(ui, engine.get<host::render::Renderer>());
  engine.add<host::tween::Tweens>();
}

// An ad network chosen on the command line routes the pages' ads to it. False (logged) for an unknown name.
bool chooseAdNetwork(const std::string& name) {
  if (name.empty()) return true;
  const std::optional<AdNetwork> network = AdNetworkFromName(name);
  if (!network) {
    host::logError("--ads: no ad network \"" + name + "\" (HouseAds, GroMore or None)");
    return false;
  }
  AdSettings& ads = Main_Settings::Advertising();
  ads.network = *network;
  ads.routeGameAds = *network != AdNetwork::None;
  return true;
}

}  // namespace

std::unique_ptr<Application> Application::create(const ApplicationOptions& options) {
  std::unique_ptr<Application> app(new Application());
  app->m_options = options;
  // 0. The run's state, fresh: everything below and the engine keep theirs in it, not in the process.
  app->m_context = std::make_shared<host::Context>();
  host::ContextScope scope(*app->m_context);
  if (!useRunOptions(options)) return nullptr;  // 1.
  const std::optional<host::platform::WebViewMode> webViewMode = webViewModeOf(options.webView);
  if (!webViewMode) return nullptr;
  registerScriptSteps();  // 2.

  // 3. The frontend: whether a window opens decides whether the engine is headless, so it comes before the engine.
  host::input::FrontendOptions frontOptions = options.frontend;
  if (options.fps > 0) frontOptions.vsync = false;  // the run paces its own frames
  std::unique_ptr<host::input::Frontend> frontend = host::input::Frontend::open(frontOptions);
  if (!frontend) return nullptr;

  // 4. The engine, with the fixed step of the project settings (the one place it is set).
  const host::physics::ProjectSettings project =
      host::physics::loadProjectSettings(host::content::runtimeDir() + "/resources/ProjectSettings.json");
  host::EngineSettings settings;
  settings.headless = !frontend->windowed();
  settings.fixedDeltaTime = project.fixedDeltaTime;
  std::unique_ptr<host::Clock> clock;
  if (settings.headless)
    clock = std::make_unique<host::SimulatedClock>(options.fps > 0 ? 1.0 / options.fps : options.headlessFrameSeconds);
  app->m_engine = std::make_unique<host::Engine>(settings, std::move(clock), app->m_context);
  host::Engine& engine = *app->m_engine;
  addSystems(engine, std::move(frontend), options, project, *webViewMode, settings.headless);  // 5. to 9.

  // 10. The game: connections between its subsystems, and every component type templates may name (with the
  //     physics layers, so after the world). The ad network is chosen before the wiring attaches the ad package to
  //     the ad manager.
  if (!chooseAdNetwork(options.adNetwork)) return nullptr;
  wireGameServices();
  RegisterGameSchemas(engine.get<host::physics::PhysicsWorld>().layers());
  return app;
}

Application::~Application() {
  m_engine.reset();
  if (m_context) {  // what the teardown left, while it is still the context lookups go to
    host::ContextScope scope(*m_context);
    m_context->clear();
  }
}

#ifdef __EMSCRIPTEN__
namespace {
// The browser's run: the page's animation frames drive the game, one frame each, and the run ends by telling the
// page its exit code (Module.onGameExit) instead of returning.
struct BrowserRun {
  host::Engine* engine = nullptr;
  int64_t frames = -1;  // the frame limit; below 0 none
  int64_t done = 0;
};
BrowserRun g_browserRun;

void browserFrame() {
  BrowserRun& r = g_browserRun;
  if (!r.engine->quitRequested() && (r.frames < 0 || r.done < r.frames)) {
    r.engine->runFrame();
    ++r.done;
    return;
  }
  int code = r.engine->exitCode();
  if (code == 0 && GameEnter::BootStuck()) {
    host::logError("the run ended with the boot stuck: the menu scene did not load");
    code = 1;
  }
  emscripten_cancel_main_loop();
  EM_ASM(
      {
        if (Module.onGameExit) Module.onGameExit($0);
      },
      code);
}
}  // namespace
#endif

int Application::run() {
#ifdef __EMSCRIPTEN__
  g_browserRun = BrowserRun{m_engine.get(), m_options.frames, 0};
  emscripten_set_main_loop(&browserFrame, 0, 1);  // does not return: the page's event loop goes on
#endif
  int code = 0;
  if (m_options.fps <= 0 || m_engine->headless()) {
    code = m_engine->run(m_options.frames);
  } else {
    // A window at a capped frame rate: each frame starts 1/fps after the one before (or at once when late).
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / m_options.fps));
    auto next = clock::now();
    for (int64_t f = 0; !m_engine->quitRequested() && (m_options.frames < 0 || f < m_options.frames); ++f) {
      m_engine->runFrame();
      next += period;
      const auto now = clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;
    }
    code = m_engine->exitCode();
  }
  if (code == 0 && GameEnter::BootStuck()) {
    host::logError("the run ended with the boot stuck: the menu scene did not load");
    return 1;
  }
  return code;
}
