#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/engine.h"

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
  root->destroy();  // twice is harmless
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
