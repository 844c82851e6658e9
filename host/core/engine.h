#pragma once
// The engine: scenes, the frame loop, time and the routine scheduler. One engine is current at a time.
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

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/clock.h"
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
  /// The fixed physics step in seconds of game time (a project setting, 0.02 by default).
  float fixedDeltaTime = 0.02f;
  double fixedTime = 0;
  /// Longest game-time delta a frame may take, so a stall does not run hundreds of fixed steps.
  float maximumDeltaTime = 0.25f;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

/// A host facility plugged into the frame loop (physics, input, HTTP, UI, tweens, renderer, preferences).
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
  /// The engine this system is added to is being destroyed (after its scenes were torn down); the system is no
  /// longer added to any engine afterwards. Lets systems that attach themselves lazily forget the engine.
  virtual void onEngineDestroyed() {}
};

struct EngineSettings {
  bool headless = true;
  float fixedDeltaTime = 0.02f;
};

class Engine {
 public:
  /// Makes this engine current. Without a clock, a headless engine uses a SimulatedClock and a windowed one the
  /// system clock.
  explicit Engine(EngineSettings settings = {}, std::unique_ptr<Clock> clock = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The current engine, or nullptr.
  static Engine* current();

  const EngineSettings& settings() const { return m_settings; }
  bool headless() const { return m_settings.headless; }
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

  // ---- loop ----
  void addSystem(System* system);
  void removeSystem(System* system);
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
  /// Components whose class uses one per-frame hook, in enabling order; nullptr holes until compaction.
  struct HookList {
    std::vector<Component*> items;
    size_t holes = 0;
  };
  void compactHookLists();
  template <class Fn>
  void forEachListed(int list, Fn&& fn);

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
  std::vector<System*> m_systems;
  double m_accumulator = 0;
  double m_lastReal = 0;
  bool m_quit = false;
  int m_exitCode = 0;
};

/// The current engine (asserts one exists).
Engine& engine();
/// The current engine's time.
inline Time& time() { return engine().time(); }

}  // namespace host
