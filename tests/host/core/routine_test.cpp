#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/engine.h"

using namespace host;

namespace {
struct Host : Component {};

Routine record(std::vector<std::string>& out, std::string tag, Wait w) {
  out.push_back(tag + ":begin");
  co_await w;
  out.push_back(tag + ":end");
}
}  // namespace

TEST(Routine, RunsSynchronouslyToItsFirstWait) {
  Engine engine;
  auto* h = engine.createNode("N")->addComponent<Host>();
  std::vector<std::string> log;
  RoutineHandle r = h->startRoutine(record(log, "a", waitFrame()));
  EXPECT_EQ(log, (std::vector<std::string>{"a:begin"}));
  EXPECT_TRUE(r.running());
  engine.runFrame();
  EXPECT_EQ(log.back(), "a:end");
  EXPECT_FALSE(r.running());
}

TEST(Routine, WakesInItsOwnTimeBase) {
  // At time scale 0, a real-time wait fires and a game-time wait does not.
  Engine engine;
  auto* h = engine.createNode("N")->addComponent<Host>();
  engine.time().timeScale = 0;
  std::vector<std::string> log;
  h->startRoutine(record(log, "real", waitRealSeconds(1.0)));
  h->startRoutine(record(log, "game", waitSeconds(1.0)));
  engine.run(59);
  EXPECT_EQ(std::count(log.begin(), log.end(), "real:end"), 0);
  engine.run(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "real:end"), 1);
  engine.run(120);
  EXPECT_EQ(std::count(log.begin(), log.end(), "game:end"), 0);
  engine.time().timeScale = 1;
  engine.run(61);
  EXPECT_EQ(std::count(log.begin(), log.end(), "game:end"), 1);
}

TEST(Routine, RoutinesWakingTogetherResumeInStartOrder) {
  Engine engine;
  auto* h = engine.createNode("N")->addComponent<Host>();
  std::vector<std::string> log;
  h->startRoutine(record(log, "1", waitRealSeconds(0.5)));
  h->startRoutine(record(log, "2", waitFrames(30)));
  h->startRoutine(record(log, "3", waitRealSeconds(0.5)));
  engine.run(30);
  EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.end()),
            (std::vector<std::string>{"1:end", "2:end", "3:end"}));
}

TEST(Routine, EndsWithItsComponentOrWhenTheNodeIsHidden) {
  Engine engine;
  Node* n = engine.createNode("N");
  auto* h = n->addComponent<Host>();
  std::vector<std::string> log;
  RoutineHandle hidden = h->startRoutine(record(log, "x", waitFrames(5)));
  n->setActive(false);
  EXPECT_FALSE(hidden.running());
  n->setActive(true);
  RoutineHandle destroyed = h->startRoutine(record(log, "y", waitFrames(5)));
  h->destroy();
  engine.run(10);
  EXPECT_FALSE(destroyed.running());
  EXPECT_EQ(std::count(log.begin(), log.end(), "x:end") + std::count(log.begin(), log.end(), "y:end"), 0);
}

TEST(Routine, AwaitsConditionsAsyncOperationsAndChildRoutines) {
  Engine engine;
  auto* h = engine.createNode("N")->addComponent<Host>();
  std::vector<std::string> log;
  bool flag = false;
  AsyncOp op = makeAsyncOp();
  h->startRoutine(record(log, "until", waitUntil([&] { return flag; })));
  h->startRoutine(record(log, "op", waitFor(op)));
  auto parent = [&]() -> Routine {
    co_await record(log, "child", waitFrames(2));
    log.push_back("parent:end");
  };
  h->startRoutine(parent());
  engine.run(3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "parent:end"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "until:end"), 0);
  flag = true;
  op->complete();
  engine.run(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "until:end"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "op:end"), 1);
}

TEST(Routine, StoppingItselfEndsAtTheNextWait) {
  Engine engine;
  auto* h = engine.createNode("N")->addComponent<Host>();
  RoutineHandle self;
  int after = 0;
  auto body = [&]() -> Routine {
    co_await waitFrame();
    self.stop();
    ++after;  // the rest of this step still runs
    co_await waitFrame();
    ++after;
  };
  self = h->startRoutine(body());
  engine.run(5);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(self.running());
}

TEST(Routine, AConditionThatDestroysItsRoutinesComponentAtOnceEndsTheRoutineAfterIt) {
  // The predicate runs while the routine waits; freeing the component stops the routine, which must not free the
  // predicate under itself nor resume.
  Engine engine;
  Node* n = engine.createNode("N");
  auto* h = n->addComponent<Host>();
  std::vector<std::string> log;
  std::string tail = "read after the destroy";
  int polls = 0;
  RoutineHandle r = h->startRoutine(record(log, "w", waitUntil([&engine, n, tail, &log, &polls] {
    if (++polls == 1) return false;  // the first poll, as the routine starts, lets it wait
    engine.destroyImmediate(n);
    log.push_back(tail);  // the predicate's own captures, after its routine was stopped
    return true;
  })));
  engine.run(2);
  EXPECT_FALSE(r.running());
  EXPECT_EQ(log, (std::vector<std::string>{"w:begin", "read after the destroy"}));
}
