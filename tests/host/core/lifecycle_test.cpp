#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/core/engine.h"
#include "host/core/log.h"

using namespace host;

namespace {
std::vector<std::string> g_calls;

struct Recorder : Component {
  std::string tag;
  explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
  void onCreated() override { g_calls.push_back(tag + ":created"); }
  void onEnable() override { g_calls.push_back(tag + ":enable"); }
  void start() override { g_calls.push_back(tag + ":start"); }
  void fixedUpdate() override { g_calls.push_back(tag + ":fixed"); }
  void update() override { g_calls.push_back(tag + ":update"); }
  void lateUpdate() override { g_calls.push_back(tag + ":late"); }
  void onDisable() override { g_calls.push_back(tag + ":disable"); }
  void onDestroyed() override { g_calls.push_back(tag + ":destroyed"); }
};
}  // namespace

TEST(Lifecycle, HooksRunCreatedStartUpdateLateInOrder) {
  g_calls.clear();
  Engine engine(EngineSettings{}, std::make_unique<SimulatedClock>(0.02));  // one fixed step per frame
  engine.createNode("N")->addComponent<Recorder>();
  engine.runFrame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r:created", "r:enable", "r:start", "r:fixed", "r:update", "r:late"}));
}

TEST(Lifecycle, DestroyedNodeReadsAbsentAtEndOfFrame) {
  g_calls.clear();
  Engine engine;
  Node* root = engine.createNode("Root");
  Node* child = root->createChild("Child");
  Recorder* parentComp = root->addComponent<Recorder>("p");
  Recorder* childComp = child->addComponent<Recorder>("c");
  Weak<Node> wRoot(root), wChild(child);
  Weak<Recorder> wc(childComp), wp(parentComp);
  engine.runFrame();
  g_calls.clear();

  root->destroy();
  root->destroy();     // twice is harmless
  EXPECT_TRUE(wRoot);  // still there until the end of the frame
  engine.runFrame();
  EXPECT_FALSE(wRoot);
  EXPECT_FALSE(wChild);
  EXPECT_FALSE(wc);
  EXPECT_FALSE(wp);
  // The frame still updated both, then tore them down children first.
  const std::vector<std::string> tail(g_calls.end() - 4, g_calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"c:disable", "c:destroyed", "p:disable", "p:destroyed"}));
  EXPECT_TRUE(engine.activeScene()->roots().empty());
}

TEST(Lifecycle, HidingANodeDisablesItsSubtreeAndStopsUpdates) {
  g_calls.clear();
  Engine engine;
  Node* root = engine.createNode("Root");
  root->createChild("Child")->addComponent<Recorder>("c");
  engine.runFrame();
  root->setActive(false);
  g_calls.clear();
  engine.runFrame();
  EXPECT_TRUE(g_calls.empty());
  root->setActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c:enable"}));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  g_calls.clear();
  struct Spawner : Component {
    bool done = false;
    void update() override {
      if (!done) node()->addComponent<Recorder>("late");
      done = true;
    }
  };
  Engine engine(EngineSettings{}, std::make_unique<SimulatedClock>(0.01));
  engine.createNode("N")->addComponent<Spawner>();
  engine.runFrame();
  // Created and enabled at once; no start, update or late update before the next frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"late:created", "late:enable"}));
  g_calls.clear();
  engine.runFrame();
  EXPECT_EQ(g_calls.front(), "late:start");
}

TEST(Lifecycle, PersistentNodesSurviveSceneReplacement) {
  Engine engine;
  Node* keep = engine.createNode("Keep");
  engine.markPersistent(keep);
  Weak<Node> gone(engine.createNode("Gone"));
  Weak<Node> kept(keep);
  auto next = std::make_unique<Scene>("Next");
  next->createRoot("Fresh");
  bool opened = false;
  engine.replaceScenes(std::move(next), [&](Scene* s) { opened = s->findRoot("Fresh") != nullptr; });
  engine.runFrame();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(gone);
  EXPECT_EQ(engine.activeScene()->name(), "Next");
}

TEST(Lifecycle, OnlyTheHooksAClassUsesKeepRunning) {
  // A class that uses no per-frame hook drops out after its first frame; the others keep their calls, also after
  // being hidden and shown again.
  struct LateOnly : Component {
    int late = 0;
    void lateUpdate() override { ++late; }
  };
  struct Quiet : Component {};
  Engine engine;
  Node* n = engine.createNode("N");
  auto* late = n->addComponent<LateOnly>();
  n->addComponent<Quiet>();
  engine.run(3);
  EXPECT_EQ(engine.frameHookCount(1), 0u);  // neither class updates
  EXPECT_EQ(engine.frameHookCount(2), 1u);  // only LateOnly stays for late update
  n->setActive(false);
  engine.run(2);
  n->setActive(true);
  engine.run(3);
  EXPECT_EQ(late->late, 6);
}

namespace {
// Runs the given calls from its hooks; a test wires it to whatever the hook should do to the tree.
struct Meddler : Component {
  std::function<void(Meddler&)> onEnabled, onDisabled, onDestroy, onUpdate;
  void onEnable() override {
    if (onEnabled) onEnabled(*this);
  }
  void onDisable() override {
    if (onDisabled) onDisabled(*this);
  }
  void onDestroyed() override {
    if (onDestroy) onDestroy(*this);
  }
  void update() override {
    if (onUpdate) onUpdate(*this);
  }
};
}  // namespace

TEST(Lifecycle, ComponentsAddedToANodeOnItsWayOutGetNoHooks) {
  // Whether the destroy was only asked or its hooks are already running, nothing starts on the node: the new
  // component goes with it, unseen by the frame loop.
  struct Case {
    const char* name;
    bool addAfterAsking;  // else from the dying node's destroy hook
  };
  for (const Case& k : {Case{"added after destroy was asked", true}, Case{"added in onDestroyed", false}}) {
    SCOPED_TRACE(k.name);
    g_calls.clear();
    Engine engine;
    Node* n = engine.createNode("N");
    auto* m = n->addComponent<Meddler>();
    if (!k.addAfterAsking) m->onDestroy = [](Meddler& self) { self.node()->addComponent<Recorder>("late"); };
    engine.runFrame();
    n->destroy();
    if (k.addAfterAsking) {
      EXPECT_FALSE(weak(n->addComponent<Recorder>("late")).live());
    }
    engine.run(2);
    EXPECT_EQ(g_calls, std::vector<std::string>{});
    EXPECT_EQ(engine.frameHookCount(1), 0u);
    EXPECT_TRUE(engine.activeScene()->roots().empty());
  }
}

TEST(Lifecycle, AnEnableHookThatChangesTheTreeLeavesItsSiblingAsTheTreeSays) {
  struct Case {
    const char* name;
    std::function<void(Meddler&)> onEnable;  // of the first child, when its hidden parent is shown
    std::vector<std::string> expected;       // of the second child, over the showing and one frame
    size_t roots;
  };
  const Case cases[] = {
      {"the first child moves away",
       [](Meddler& self) { self.node()->setParent(nullptr); },
       {"s:created", "s:enable", "s:start", "s:update", "s:late"},
       2},
      {"the first child hides the parent again",
       [](Meddler& self) { self.node()->parent()->setActive(false); },
       {"s:created"},
       1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_calls.clear();
    Engine engine;
    Node* root = engine.createNode("Root");
    root->setActive(false);
    root->createChild("Meddler")->addComponent<Meddler>()->onEnabled = k.onEnable;
    root->createChild("Stay")->addComponent<Recorder>("s");
    root->setActive(true);
    engine.runFrame();
    EXPECT_EQ(g_calls, k.expected);
    EXPECT_EQ(engine.activeScene()->roots().size(), k.roots);
  }
}

TEST(Lifecycle, AHookThatDestroysItsSiblingAtOnceLeavesTheRestInStep) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Node* root, Meddler& a)> arrange;  // children in order: "b", "a", "c"
    std::vector<std::string> expected;                             // calls from the change to the frame's end
  };
  const Case cases[] = {
      {"hiding: onDisable destroys the sibling before it",
       [](Engine& e, Node* root, Meddler& a) {
         a.onDisabled = [&e, b = weak(root->child(0))](Meddler&) { e.destroyImmediate(b.get()); };
         root->setActive(false);
       },
       {"b:disable", "b:destroyed", "c:disable"}},
      {"destroying: onDestroyed destroys the sibling before it",
       [](Engine& e, Node* root, Meddler& a) {
         a.onDestroy = [&e, b = weak(root->child(0))](Meddler&) { e.destroyImmediate(b.get()); };
         root->destroy();
       },
       {"b:update", "c:update", "b:late", "c:late", "b:disable", "b:destroyed", "c:disable", "c:destroyed"}},
      {"updating: update destroys its own node at once",
       [](Engine& e, Node*, Meddler& a) { a.onUpdate = [&e](Meddler& self) { e.destroyImmediate(self.node()); }; },
       {"b:update", "c:update", "b:late", "c:late"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_calls.clear();
    Engine engine(EngineSettings{}, std::make_unique<SimulatedClock>(0.005));  // no fixed step in two frames
    Node* root = engine.createNode("Root");
    root->createChild("b")->addComponent<Recorder>("b");
    auto* a = root->createChild("a")->addComponent<Meddler>();
    root->createChild("c")->addComponent<Recorder>("c");
    engine.runFrame();
    g_calls.clear();
    k.arrange(engine, root, *a);
    engine.runFrame();
    EXPECT_EQ(g_calls, k.expected);
  }
}

TEST(Lifecycle, AnEnableOrDisableHookThatDestroysItsOwnNodeOrItsParentAtOnceEndsThatWalk) {
  // Tree: Root > Mid > {A (the meddler) > K, C}, Root > S. Showing or hiding Root walks down to A's hook, which
  // destroys A or Mid at once: the walk must not touch them after, and still brings S in line.
  struct Case {
    const char* name;
    bool show;                          // else hide
    bool ownNode;                       // else the parent, Mid
    std::vector<std::string> expected;  // from the change to the end of the next frame
  };
  const Case cases[] = {
      {"onEnable destroys its own node",
       true,
       true,
       {"k:destroyed", "c:enable", "s:enable", "c:start", "s:start", "c:update", "s:update", "c:late", "s:late"}},
      {"onEnable destroys its parent",
       true,
       false,
       {"k:destroyed", "c:destroyed", "s:enable", "s:start", "s:update", "s:late"}},
      {"onDisable destroys its own node", false, true, {"k:disable", "k:destroyed", "c:disable", "s:disable"}},
      {"onDisable destroys its parent",
       false,
       false,
       {"k:disable", "k:destroyed", "c:disable", "c:destroyed", "s:disable"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_calls.clear();
    Engine engine(EngineSettings{}, std::make_unique<SimulatedClock>(0.005));  // no fixed step in one frame
    Node* root = engine.createNode("Root");
    if (k.show) root->setActive(false);
    Node* mid = root->createChild("Mid");
    Node* a = mid->createChild("A");
    a->createChild("K")->addComponent<Recorder>("k");
    mid->createChild("C")->addComponent<Recorder>("c");
    root->createChild("S")->addComponent<Recorder>("s");
    auto destroy = [&engine, target = weak(k.ownNode ? a : mid)](Meddler&) { engine.destroyImmediate(target.get()); };
    auto* m = a->addComponent<Meddler>();
    (k.show ? m->onEnabled : m->onDisabled) = destroy;
    if (!k.show) engine.runFrame();
    g_calls.clear();
    root->setActive(k.show);
    engine.runFrame();
    EXPECT_EQ(g_calls, k.expected);
    EXPECT_EQ(root->childCount(), k.ownNode ? 2u : 1u);
  }
}

TEST(Lifecycle, NothingMovesIntoOrOutOfASubtreeWhoseDestroyHooksRun) {
  // Moved out, the child would live on with torn-down components; moved in, the outsider would be freed with
  // the subtree without its hooks. Both moves are refused with a message and everything stays where it was.
  for (bool moveOut : {true, false}) {
    SCOPED_TRACE(moveOut ? "a child moves out" : "an outsider moves in");
    g_calls.clear();
    LogCapture log;
    Engine engine(EngineSettings{}, std::make_unique<SimulatedClock>(0.005));
    Node* dying = engine.createNode("Dying");
    Weak<Node> child(dying->createChild("Child"));
    child->addComponent<Recorder>("c");
    Weak<Node> outsider(engine.createNode("Outsider"));
    outsider->addComponent<Recorder>("o");
    dying->addComponent<Meddler>()->onDestroy = [&](Meddler& self) {
      if (moveOut)
        child->setParent(nullptr);
      else
        outsider->setParent(self.node());
    };
    engine.runFrame();
    dying->destroy();
    engine.runFrame();
    EXPECT_TRUE(log.contains(moveOut ? "'Child' cannot move" : "'Outsider' cannot move under 'Dying'"));
    EXPECT_FALSE(child);
    ASSERT_TRUE(outsider);
    EXPECT_EQ(engine.activeScene()->roots().size(), 1u);
    g_calls.clear();
    engine.runFrame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"o:update", "o:late"}));
  }
}
