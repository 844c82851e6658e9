#include "host/core/engine.h"

#include <algorithm>
#include <cassert>

#include "host/core/log.h"

namespace host {
namespace {
thread_local Engine* g_current = nullptr;
// A long stall must not turn into a storm of physics steps.
constexpr int kMaxFixedStepsPerFrame = 10;
}  // namespace

Engine* Engine::current() { return g_current; }

Engine& engine() {
  assert(g_current && "no engine is running");
  return *g_current;
}

Engine::Engine(EngineSettings settings, std::unique_ptr<Clock> clock, std::shared_ptr<Context> context)
    : m_context(context ? std::move(context) : Context::threadContext()),
      m_settings(settings),
      m_clock(std::move(clock)),
      m_persistent(std::make_unique<Scene>("Persistent")) {
  if (!m_clock) {
    if (m_settings.headless)
      m_clock = std::make_unique<SimulatedClock>();
    else
      m_clock = std::make_unique<SystemClock>();
  }
  m_lastReal = m_clock->realSeconds();
  g_current = this;
  setCurrentScheduler(&m_scheduler);
  m_active = createScene("Main", true);
}

Engine::~Engine() {
  // Tear down every scene with hooks, so components can release what they hold; then the routines. The scenes are
  // closing first, so nothing made by a destroy hook starts.
  std::vector<Weak<Node>> roots;
  for (Scene* s : scenes()) closeScene(*s, roots);
  closeScene(*m_persistent, roots);
  for (auto& w : roots)
    if (Node* r = w.get()) runDestroyHooks(r);
  m_scenes.clear();
  m_persistent.reset();
  for (auto& l : m_hookLists) l.items.clear();
  // The systems, last added first: a system may use the ones added before it until it is gone.
  while (!m_systems.empty()) {
    std::unique_ptr<System> last = std::move(m_systems.back());
    m_systems.pop_back();
    m_found.clear();
    last.reset();
  }
  if (g_current == this) {
    g_current = nullptr;
    setCurrentScheduler(nullptr);
  }
}

// ---- scenes ---------------------------------------------------------------------------------------------------

Scene* Engine::createScene(std::string name, bool makeActive) {
  m_scenes.push_back(std::make_unique<Scene>(std::move(name)));
  Scene* s = m_scenes.back().get();
  if (makeActive) m_active = s;
  return s;
}

std::vector<Scene*> Engine::scenes() const {
  std::vector<Scene*> out;
  for (auto& s : m_scenes) out.push_back(s.get());
  return out;
}

Scene* Engine::findScene(const std::string& name) const {
  for (auto& s : m_scenes)
    if (s->name() == name) return s.get();
  return nullptr;
}

void Engine::markPersistent(Node* node) {
  while (node->parent()) node = node->parent();
  if (node->m_persistent) return;
  if (node->dying()) {
    logError("Node '" + node->name() +
             "' is being destroyed and cannot become persistent: mark it before its scene closes");
    return;
  }
  Scene* from = node->scene();
  if (!from) return;
  std::unique_ptr<Node> owned = from->detachRoot(node);
  node->m_persistent = true;
  m_persistent->adoptRoot(std::move(owned));
}

void Engine::replaceScenes(std::unique_ptr<Scene> scene, std::function<void(Scene*)> onOpened) {
  m_pendingScene = std::move(scene);
  m_pendingSceneOpened = std::move(onOpened);
}

void Engine::replaceScenesNow(std::unique_ptr<Scene> scene, std::function<void(Scene*)> onOpened) {
  replaceScenes(std::move(scene), std::move(onOpened));
  openPendingScene();
}

void Engine::openPendingScene() {
  auto scene = std::move(m_pendingScene);
  auto opened = std::move(m_pendingSceneOpened);
  m_pendingSceneOpened = {};
  std::vector<Weak<Node>> closing;
  for (auto& s : m_scenes) closeScene(*s, closing);
  for (auto& w : closing)
    if (Node* r = w.get()) runDestroyHooks(r);
  m_scenes.clear();
  m_scenes.push_back(std::move(scene));
  m_active = m_scenes.back().get();
  std::vector<Weak<Node>> opening;
  for (auto& r : m_active->m_roots) opening.emplace_back(r.get());
  for (auto& w : opening)
    if (Node* r = w.get()) awaken(r);
  if (opened) opened(m_active);
  flushDestroyQueue();
}

Node* Engine::createNode(std::string name, Node* parent) {
  if (parent) return parent->createChild(std::move(name));
  if (!m_active) m_active = createScene("Main", true);
  return m_active->createRoot(std::move(name));
}

// ---- component lifecycle ---------------------------------------------------------------------------------------

void Engine::awakenComponent(Component* c) {
  if (c->m_created) return;
  if (c->m_node->destroyPending()) {
    requestDestroy(c);  // nothing starts on a node on its way out: it goes (with the node, or after it), hookless
    return;
  }
  c->m_created = true;
  Weak<Component> keep(c);
  c->onCreated();
  if (keep && c->activeAndEnabled() && !c->destroyRequested()) enableComponent(c);
}

void Engine::awaken(Node* root) {
  // created hooks over the whole subtree first (parents before children), then enabled hooks.
  std::vector<Weak<Component>> fresh;
  std::vector<Node*> stack{root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (auto& c : n->m_components)
      if (!c->m_created) fresh.emplace_back(c.get());
    for (size_t i = n->m_children.size(); i-- > 0;) stack.push_back(n->m_children[i].get());
  }
  for (auto& w : fresh)
    if (Component* c = w.get(); c && !c->m_created) {
      if (c->m_node->destroyPending()) {
        requestDestroy(c);  // as in awakenComponent
        continue;
      }
      c->m_created = true;
      c->onCreated();
    }
  for (auto& w : fresh)
    if (Component* c = w.get(); c && c->m_created && c->activeAndEnabled() && !c->m_registered) enableComponent(c);
}

void Engine::enableComponent(Component* c) {
  // The one door into the hook lists: a component on its way out, or on a node on its way out, stays out.
  if (c->m_registered || c->destroyRequested() || c->m_node->destroyPending()) return;
  c->m_registered = true;
  for (int i = 0; i < 3; ++i)
    if (c->m_hooks & (1u << i)) {
      c->m_hookSlots[i] = m_hookLists[i].items.size();
      m_hookLists[i].items.push_back(c);
    }
  if (!c->m_started) m_pendingStart.emplace_back(c);
  c->onEnable();
}

void Engine::disableComponent(Component* c) {
  if (!c->m_registered) return;
  c->m_registered = false;
  for (int i = 0; i < 3; ++i) {
    HookList& l = m_hookLists[i];
    if (c->m_hookSlots[i] < l.items.size() && l.items[c->m_hookSlots[i]] == c) {
      l.items[c->m_hookSlots[i]] = nullptr;
      ++l.holes;
    }
  }
  m_scheduler.stopAll(c);
  c->onDisable();
}

void Engine::compactHookLists() {
  for (int i = 0; i < 3; ++i) {
    HookList& l = m_hookLists[i];
    if (l.holes == 0) continue;
    size_t keep = 0;
    for (Component* c : l.items)
      if (c) {
        c->m_hookSlots[i] = keep;
        l.items[keep++] = c;
      }
    l.items.resize(keep);
    l.holes = 0;
  }
}

size_t Engine::frameHookCount(int hook) const {
  const HookList& l = m_hookLists[hook];
  return l.items.size() - l.holes;
}

template <class Fn>
void Engine::forEachListed(int list, Fn&& fn) {
  // The list is its own snapshot, without a copy per frame: components enabled during this pass are appended past
  // `n` and wait for the next one; a disabled one leaves a hole (nullptr) and is skipped, and every component is
  // disabled before it is freed, so no slot ever holds a freed one. Holes close only in step 10. A component whose
  // class turned out not to use the hook leaves the list.
  HookList& l = m_hookLists[list];
  const uint8_t bit = static_cast<uint8_t>(1u << list);
  const size_t n = l.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = l.items[i];
    if (!c || !c->m_started || c->destroyRequested()) continue;
    fn(c);
    if (l.items[i] == c && !(c->m_hooks & bit)) {  // a hook that destroyed its component at once left a hole
      l.items[i] = nullptr;
      ++l.holes;
    }
  }
}

// ---- destruction ----------------------------------------------------------------------------------------------

void Engine::requestDestroy(Node* node) {
  if (!node || node->m_destroyRequested) return;
  node->m_destroyRequested = true;
  m_destroyNodes.emplace_back(node);
}

void Engine::requestDestroy(Component* c) {
  if (!c || c->m_destroyRequested) return;
  c->m_destroyRequested = true;
  m_destroyComponents.emplace_back(c);
}

void Engine::closeScene(Scene& scene, std::vector<Weak<Node>>& roots) {
  scene.m_closing = true;
  for (auto& r : scene.m_roots) roots.emplace_back(r.get());
}

namespace {
// One node's part of a teardown: its components as they were when the teardown began.
struct Teardown {
  Weak<Node> node;
  std::vector<Weak<Component>> components;
};

void planTeardown(Node* node, std::vector<Teardown>& plan) {
  for (auto& ch : node->children()) planTeardown(ch.get(), plan);
  Teardown& t = plan.emplace_back();
  t.node = node;
  for (auto& c : node->components()) t.components.emplace_back(c.get());
}
}  // namespace

void Engine::runDestroyHooks(Node* node) {
  // The whole subtree is planned and marked dying before the first hook: hooks may add, move or destroy anything,
  // nothing added to a dying node starts (it goes with the node, hookless), and nothing moves in or out of it.
  std::vector<Teardown> plan;
  planTeardown(node, plan);
  for (auto& t : plan) t.node->m_dying = true;
  for (auto& t : plan) {
    for (auto& w : t.components) {
      Component* comp = w.get();
      if (!comp) continue;  // destroyed at once by an earlier hook
      comp->m_destroyRequested = true;
      if (comp->m_registered) disableComponent(comp);
      if (!w) continue;
      m_scheduler.stopAll(comp);
      if (comp->m_created) {
        comp->m_created = false;  // hooks run once
        comp->onDestroyed();
      }
    }
    if (Node* n = t.node.get()) n->m_destroyRequested = true;
  }
}

void Engine::destroyComponentNow(Component* c) {
  Weak<Component> keep(c);  // its own hooks may destroy it, or its node, at once
  c->m_destroyRequested = true;
  if (c->m_registered) disableComponent(c);
  if (!keep) return;
  m_scheduler.stopAll(c);
  if (c->m_created) {
    c->m_created = false;
    c->onDestroyed();
  }
  if (!keep) return;
  Node* n = c->m_node;
  auto it = std::find_if(n->m_components.begin(), n->m_components.end(), [&](auto& p) { return p.get() == c; });
  if (it != n->m_components.end()) n->m_components.erase(it);
}

void Engine::destroyNodeNow(Node* node) {
  Weak<Node> keep(node);
  runDestroyHooks(node);
  if (!keep) return;  // a hook destroyed it (or an ancestor) at once
  std::unique_ptr<Node> owned = node->detach();
  // `owned` frees the subtree here.
}

void Engine::destroyImmediate(Node* node) {
  if (node) destroyNodeNow(node);
}
void Engine::destroyImmediate(Component* c) {
  if (c) destroyComponentNow(c);
}

void Engine::flushDestroyQueue() {
  // Hooks may ask for more destruction; keep going until the queues are empty.
  while (!m_destroyComponents.empty() || !m_destroyNodes.empty()) {
    auto comps = std::move(m_destroyComponents);
    m_destroyComponents.clear();
    for (auto& w : comps)
      if (Component* c = w.get()) destroyComponentNow(c);
    auto nodes = std::move(m_destroyNodes);
    m_destroyNodes.clear();
    for (auto& w : nodes)
      if (Node* n = w.get()) destroyNodeNow(n);
  }
}

// ---- loop -----------------------------------------------------------------------------------------------------

void Engine::destroySystem(System* system) {
  auto it = std::find_if(m_systems.begin(), m_systems.end(), [&](auto& s) { return s.get() == system; });
  if (it == m_systems.end()) return;
  std::unique_ptr<System> gone = std::move(*it);
  m_systems.erase(it);
  m_found.clear();
}
void Engine::atEndOfFrame(std::function<void()> fn) { m_endOfFrame.push_back(std::move(fn)); }

void Engine::quit(int exitCode) {
  m_quit = true;
  m_exitCode = exitCode;
}

void Engine::runFrame() {
  // 1. time and input
  m_clock->beginFrame();
  const double now = m_clock->realSeconds();
  const double realDelta = std::max(0.0, now - m_lastReal);
  m_lastReal = now;
  ++m_time.frameCount;
  m_time.unscaledDeltaTime = static_cast<float>(realDelta);
  m_time.realtime = now;
  const double gameDelta = std::min<double>(realDelta, m_time.maximumDeltaTime) * std::max(0.0f, m_time.timeScale);
  m_time.deltaTime = static_cast<float>(gameDelta);
  m_time.time += gameDelta;
  m_scheduler.setTimes(m_time.frameCount, m_time.time, m_time.realtime);
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->onInput();
  // 2. transfers
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->onTransfers();
  // 3. UI events
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->onUiEvents();
  // 4. start hooks
  while (!m_pendingStart.empty()) {
    auto pending = std::move(m_pendingStart);
    m_pendingStart.clear();
    for (auto& w : pending)
      if (Component* c = w.get(); c && !c->m_started && c->m_registered && !c->destroyRequested()) {
        c->m_started = true;
        c->start();
      }
  }
  // 5. fixed steps
  m_accumulator += gameDelta;
  const float step = m_settings.fixedDeltaTime;
  int steps = 0;
  const float frameDelta = m_time.deltaTime;
  while (step > 0 && m_accumulator + 1e-9 >= step && steps < kMaxFixedStepsPerFrame) {
    m_accumulator -= step;
    ++steps;
    m_time.inFixedStep = true;
    m_time.deltaTime = step;
    forEachListed(0, [](Component* c) { c->fixedUpdate(); });
    for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->onFixedStep(step);
    m_time.fixedTime += step;
    m_time.inFixedStep = false;
  }
  if (steps == kMaxFixedStepsPerFrame) m_accumulator = std::min<double>(m_accumulator, step);
  m_time.deltaTime = frameDelta;
  // 6. update
  forEachListed(1, [](Component* c) { c->update(); });
  // 7. routines
  m_scheduler.resumeDue(m_time.frameCount, m_time.time, m_time.realtime);
  // 8. late update, tweens
  forEachListed(2, [](Component* c) { c->lateUpdate(); });
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->onLateUpdate();
  // 9. render
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->onRender();
  // 10. end of frame
  flushDestroyQueue();
  auto calls = std::move(m_endOfFrame);
  m_endOfFrame.clear();
  for (auto& fn : calls) fn();
  flushDestroyQueue();
  if (m_pendingScene) openPendingScene();
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->onEndOfFrame();
  compactHookLists();
}

int Engine::run(int64_t maxFrames) {
  for (int64_t f = 0; !m_quit && (maxFrames < 0 || f < maxFrames); ++f) runFrame();
  return m_exitCode;
}

}  // namespace host
