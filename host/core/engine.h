#pragma once
// The engine: scenes, the frame loop, time, the routine scheduler, the systems of a frame and the run's state
// (its Context, context.h). One engine is current at a time on each thread: engines on different threads run side
// by side.
//
// Systems (physics, input, HTTP, UI, tweens, renderer, audio, ...) are owned by the engine:
//   auto& physics = engine.add<PhysicsWorld>(settings);  // built now, runs in every frame step it uses
//   engine.get<PhysicsWorld>()                           // asserts it was added
//   engine.find<AudioSystem>()                           // nullptr when it was not
// In each frame step the systems run in the order they were added; when the engine goes, its scenes are torn down
// first (destroy hooks may still reach every system), then the systems are destroyed in reverse order. The program
// that runs the engine decides the order once (inkway: its Application); the engine never adds a system by itself.
//
// One frame (runFrame), in this order:
//   1. clock; platform events -> input state                  (System::onInput)
//   2. HTTP transfers advanced, completions delivered          (System::onTransfers)
//   3. UI event dispatch                                       (System::onUiEvents)
//   4. start hooks of components that have not started
//   5. fixed steps: while the game-time accumulator holds a fixed step: fixedUpdate of every active component,
//      then one physics step with its trigger/collision callbacks (System::onFixedStep)
//   6. update
//   7. routines whose wait is over resume, in the order they were started
//   8. late update; then tweens                                (System::onLateUpdate)
//   9. layout and render                                       (System::onRender)
//  10. end of frame: destructions (children before parents), end-of-frame calls, (System::onEndOfFrame:
//      preference flush ...), scene replacements take effect
// Hooks may change the tree at every step; component.h says what happens to what they add, move or destroy.
//
// Time: game time advances by real delta × time scale; with the scale at 0 game time and fixed steps stop.
// Real time comes from the engine's Clock (simulated in headless runs: 1/60 s per frame by default).

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "host/core/clock.h"
#include "host/core/context.h"
#include "host/core/node.h"
#include "host/core/scene.h"
#include "host/core/scheduler.h"

namespace host {

/// Frame timing, read through host::time().
struct Time {
  float timeScale = 1.0f;
  /// Seconds of game time of this frame (0 while the scale is 0). Inside fixed steps, the fixed step.
  float deltaTime = 0;
  /// Seconds of real time of this frame.
  float unscaledDeltaTime = 0;
  /// Game seconds since the engine started.
  double time = 0;
  /// Real seconds since the engine started.
  double realtime = 0;
  double fixedTime = 0;
  /// Longest game-time delta a frame may take, so a stall does not run hundreds of fixed steps.
  float maximumDeltaTime = 0.25f;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

/// A host facility plugged into the frame loop (physics, input, HTTP, UI, tweens, renderer, preferences), owned by
/// the engine it was added to (Engine::add) and destroyed by it.
class System {
 public:
  virtual ~System() = default;
  virtual void onInput() {}
  virtual void onTransfers() {}
  virtual void onUiEvents() {}
  /// One fixed step of `dt` seconds, after the fixed updates of that step.
  virtual void onFixedStep(float dt) { (void)dt; }
  virtual void onLateUpdate() {}
  virtual void onRender() {}
  virtual void onEndOfFrame() {}
};

struct EngineSettings {
  bool headless = true;
  /// Seconds of game time per fixed step (fixed updates and one physics step each). The one place the step is
  /// kept: the game reads it from its project settings ("fixedDeltaTime" in resources/ProjectSettings.json).
  float fixedDeltaTime = 0.02f;
};

class Engine {
 public:
  /// Makes this engine current on this thread. Without a clock, a headless engine uses a SimulatedClock and a
  /// windowed one the system clock. Without a context, it shares the thread's own (Context::threadContext).
  explicit Engine(EngineSettings settings = {}, std::unique_ptr<Clock> clock = nullptr,
                  std::shared_ptr<Context> context = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// This thread's current engine, or nullptr. The one global of the host (one per thread): components and the
  /// game's singletons have no engine handed to them, so they reach it, and through it every system and the run's
  /// state, here.
  static Engine* current();
  /// The run's state: what PerEngine statics hold for this engine.
  Context& context() { return *m_context; }

  const EngineSettings& settings() const { return m_settings; }
  bool headless() const { return m_settings.headless; }
  /// Seconds of game time per fixed step (EngineSettings::fixedDeltaTime).
  float fixedDeltaTime() const { return m_settings.fixedDeltaTime; }
  Time& time() { return m_time; }
  Clock& clock() { return *m_clock; }
  Scheduler& routines() { return m_scheduler; }

  // ---- scenes ----
  /// The scene new root nodes go to.
  Scene* activeScene() const { return m_active; }
  void setActiveScene(Scene* scene) { m_active = scene; }
  /// Opens an empty scene beside the open ones.
  Scene* createScene(std::string name, bool makeActive = true);
  /// Open scenes, the persistent one excluded, in opening order.
  std::vector<Scene*> scenes() const;
  Scene* findScene(const std::string& name) const;
  /// The scene holding nodes marked persistent.
  Scene& persistentScene() { return *m_persistent; }
  /// Moves a root node (or the root of `node`) into the persistent scene.
  void markPersistent(Node* node);
  /// At the end of this frame: every open scene except the persistent one is destroyed and `scene` becomes the
  /// only open and active scene; `onOpened` then runs (the scene's components have had their created hooks).
  void replaceScenes(std::unique_ptr<Scene> scene, std::function<void(Scene*)> onOpened = {});
  /// replaceScenes at once, between frames (tools and tests that build a scene before the first frame).
  void replaceScenesNow(std::unique_ptr<Scene> scene, std::function<void(Scene*)> onOpened = {});

  /// Creates a node under `parent`, or as a root of the active scene.
  Node* createNode(std::string name, Node* parent = nullptr);

  /// Runs created, then enabled hooks of every component in the subtree that has not had them (template copies).
  void awaken(Node* root);

  // ---- destruction ----
  void requestDestroy(Node* node);
  void requestDestroy(Component* component);
  /// Destroys at once, hooks included (tools and tests).
  void destroyImmediate(Node* node);
  void destroyImmediate(Component* component);

  // ---- systems ----
  /// Builds a system of type T owned by this engine, after the systems added so far. T is built from
  /// (*this, args...) when it takes the engine first, else from (args...). Adding a second T asserts.
  template <class T, class... Args>
  T& add(Args&&... args) {
    std::unique_ptr<T> system;
    if constexpr (std::is_constructible_v<T, Engine&, Args&&...>)
      system = std::make_unique<T>(*this, std::forward<Args>(args)...);
    else
      system = std::make_unique<T>(std::forward<Args>(args)...);
    return adopt(std::move(system));
  }
  /// Takes a system made before the engine (the frontend, opened before the engine knows whether it is headless).
  template <class T>
  T& adopt(std::unique_ptr<T> system) {
    assert(system && "adopting no system");
    assert(!find<T>() && "a system of this type was already added");
    T& out = *system;
    m_systems.push_back(std::move(system));
    m_found.clear();
    return out;
  }
  /// The system of type T (or derived from it); asserts that one was added.
  template <class T>
  T& get() {
    T* s = find<T>();
    assert(s && "no such system: the application adds it (Engine::add)");
    return *s;
  }
  /// The system of type T (or derived from it), or nullptr when none was added.
  template <class T>
  T* find() {
    const std::type_index key(typeid(T));
    for (auto& [type, system] : m_found)
      if (type == key) return static_cast<T*>(system);
    T* hit = nullptr;
    for (auto& s : m_systems)
      if ((hit = dynamic_cast<T*>(s.get()))) break;
    m_found.emplace_back(key, hit);  // a miss is kept too: asked each frame, it costs no search until systems change
    return hit;
  }
  /// Destroys one system now, between frames (tests that take a facility away mid-run).
  void destroySystem(System* system);

  // ---- loop ----
  /// Runs `fn` in step 10 of this frame (or the next, when called during step 10).
  void atEndOfFrame(std::function<void()> fn);
  /// Runs one frame.
  void runFrame();
  /// Runs frames until quit() or, when maxFrames >= 0, until that many have run. Returns the exit code.
  int run(int64_t maxFrames = -1);
  /// Asks the loop to stop after this frame.
  void quit(int exitCode = 0);
  bool quitRequested() const { return m_quit; }
  int exitCode() const { return m_exitCode; }

  /// Components the frame loop calls each frame in fixed update (0), update (1) and late update (2): those whose class
  /// uses that hook (a class that does not is dropped after its first call). For diagnostics and tests.
  size_t frameHookCount(int hook) const;

  // ---- internal, for Node and Component ----
  void awakenComponent(Component* c);
  void enableComponent(Component* c);
  void disableComponent(Component* c);

 private:
  void destroyNodeNow(Node* node);
  void destroyComponentNow(Component* c);
  void runDestroyHooks(Node* node);
  /// Marks `scene` closing (nothing made in it starts any more) and adds its roots to `roots`.
  void closeScene(Scene& scene, std::vector<Weak<Node>>& roots);
  void flushDestroyQueue();
  /// The scene replaceScenes asked for takes the open scenes' place.
  void openPendingScene();
  /// Components whose class uses one per-frame hook, in enabling order; nullptr holes until compaction.
  struct HookList {
    std::vector<Component*> items;
    size_t holes = 0;
  };
  void compactHookLists();
  template <class Fn>
  void forEachListed(int list, Fn&& fn);

  std::shared_ptr<Context> m_context;  // first: outlives everything the engine tears down
  EngineSettings m_settings;
  std::unique_ptr<Clock> m_clock;
  Time m_time;
  Scheduler m_scheduler;
  std::unique_ptr<Scene> m_persistent;
  std::vector<std::unique_ptr<Scene>> m_scenes;
  Scene* m_active = nullptr;
  std::unique_ptr<Scene> m_pendingScene;
  std::function<void(Scene*)> m_pendingSceneOpened;

  HookList m_hookLists[3];  // fixed update, update, late update
  std::vector<Weak<Component>> m_pendingStart;
  std::vector<Weak<Node>> m_destroyNodes;
  std::vector<Weak<Component>> m_destroyComponents;
  std::vector<std::function<void()>> m_endOfFrame;
  std::vector<std::unique_ptr<System>> m_systems;            // in the order added
  std::vector<std::pair<std::type_index, System*>> m_found;  // find<T>() answers; cleared when the list changes
  double m_accumulator = 0;
  double m_lastReal = 0;
  bool m_quit = false;
  int m_exitCode = 0;
};

/// The current engine (asserts one exists).
Engine& engine();
/// The system T of the current engine, or nullptr (no engine, or none added).
template <class T>
T* findSystem() {
  Engine* e = Engine::current();
  return e ? e->find<T>() : nullptr;
}
/// The current engine's time.
inline Time& time() { return engine().time(); }

}  // namespace host
