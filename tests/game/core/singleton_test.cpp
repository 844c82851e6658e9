#include <gtest/gtest.h>

#include "game/core/Singleton.h"
#include "host/core/engine.h"

namespace {
struct Counter : Singleton<Counter> {
  static inline int inits = 0;
  void Init() override { ++inits; }
};

struct Manager : ComponentSingleton<Manager> {};
}  // namespace

TEST(SingletonAccess, FirstInstanceRunsInitOnceAndLaterCallsReturnTheSameObject) {
  Counter* a = Counter::Instance();
  Counter* b = Counter::Instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(Counter::inits, 1);
}

TEST(SingletonAccess, SecondSceneComponentLogsAndTheFirstStaysRegistered) {
  host::Engine engine;
  host::LogCapture log;
  Manager* first = engine.createNode("A")->addComponent<Manager>();
  Manager* second = engine.createNode("B")->addComponent<Manager>();
  EXPECT_TRUE(log.contains("Get a second instance of this classManager"));
  EXPECT_EQ(Manager::Instance(), first);
  EXPECT_NE(second, nullptr);

  // Destroying the unregistered duplicate destroys the registered one too; the next one then registers.
  second->destroy();
  engine.runFrame();
  engine.runFrame();
  EXPECT_EQ(Manager::Instance(), nullptr);
  Manager* third = engine.createNode("C")->addComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), third);
}
