#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/DelegateMgr.h"
#include "game/core/EventManager.h"
#include "game/core/Fsm.h"
#include "host/core/engine.h"

namespace {
class EventBus : public ::testing::Test {
 protected:
  void SetUp() override { EventManager::ClearForTests(); }
  void TearDown() override { EventManager::ClearForTests(); }
};

std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EventException& e) {
    return e.what();
  }
  return "";
}

struct Listener {
  int calls = 0;
  void OnEvent() { ++calls; }
};

int g_heard = 0;
struct ListeningComponent : host::Component {
  int calls = 0;
  void OnEvent() {
    ++calls;
    ++g_heard;
  }
};
}  // namespace

TEST_F(EventBus, ListenersOfOneSignatureRunInTheOrderAdded) {
  std::vector<int> order;
  EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>([&] { order.push_back(1); }));
  EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>([&] { order.push_back(2); }));
  EventManager::AddListen(EventType::win, EventCallBack<int, std::string>([&](int a, std::string b) {
                            order.push_back(a + static_cast<int>(b.size()));
                          }));
  EventManager::BroadCast(EventType::LeaveLoadEnd);
  EventManager::BroadCast(EventType::win, 10, std::string("abc"));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 13}));
}

TEST_F(EventBus, MismatchesRaiseTheirMessagesAndLeaveTheTableAlone) {
  int calls = 0;
  EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>([&] { ++calls; }));
  struct Case {
    std::function<void()> op;
    std::string message;
  };
  const Case cases[] = {
      {[] { EventManager::BroadCast(EventType::LeaveLoadEnd, 1); },
       "广播事件错误：事件LeaveLoadEnd对应委托具有不同的类型"},
      {[] { EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<int>([](int) {})); },
       "尝试为事件LeaveLoadEnd添加不同类型的委托，当前事件所对应的委托是EventCallBack，要添加的委托是EventCallBack<"
       "int>"},
      {[] { EventManager::RemoveListen(EventType::fail, EventCallBack<>([] {})); }, "移除监听错误：没有事件码fail"},
      {[] { EventManager::RemoveListen(EventType::LeaveLoadEnd, EventCallBack<float>([](float) {})); },
       "移除监听错误：尝试为事件LeaveLoadEnd移除不同的类型的委托，当前委托类型为EventCallBack，要移除的对象为EventCallB"
       "ack<float>"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.op), c.message);
  EventManager::BroadCast(EventType::LeaveLoadEnd);
  EXPECT_EQ(calls, 1);  // the parameterless listener is still there
  EXPECT_EQ(EventManager::ListenerCount(EventType::LeaveLoadEnd), 1u);
}

TEST_F(EventBus, BroadcastWithoutListenersDoesNothing) {
  EXPECT_NO_THROW(EventManager::BroadCast(EventType::relive));
  EXPECT_NO_THROW(EventManager::BroadCast(EventType::relive, 1, 2.0f));
}

TEST_F(EventBus, RemovingTheLastListenerDropsTheEntrySoAnotherSignatureFits) {
  auto cb = EventManager::AddListen(EventType::ScenesLoadEnd, EventCallBack<>([] {}));
  EventManager::RemoveListen(EventType::ScenesLoadEnd, cb);
  EXPECT_FALSE(EventManager::HasEntry(EventType::ScenesLoadEnd));
  EXPECT_NO_THROW(EventManager::AddListen(EventType::ScenesLoadEnd, EventCallBack<int>([](int) {})));
}

TEST_F(EventBus, ACallbackAddedTwiceRunsTwiceAndOneRemovalTakesOneAway) {
  Listener l;
  auto bound = EventCallBack<>::Bind(&l, &Listener::OnEvent);
  EventManager::AddListen(EventType::LeaveLoadEnd, bound);
  EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(&l, &Listener::OnEvent));
  EventManager::BroadCast(EventType::LeaveLoadEnd);
  EXPECT_EQ(l.calls, 2);
  // A fresh binding of the same object and member is the same listener.
  EventManager::RemoveListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(&l, &Listener::OnEvent));
  EventManager::BroadCast(EventType::LeaveLoadEnd);
  EXPECT_EQ(l.calls, 3);
  // A different lambda is not; removing it takes nothing away.
  EventManager::RemoveListen(EventType::LeaveLoadEnd, EventCallBack<>([] {}));
  EXPECT_EQ(EventManager::ListenerCount(EventType::LeaveLoadEnd), 1u);
}

TEST_F(EventBus, AComponentDestroyedWithoutRemovingItselfIsNeitherCalledNorKept) {
  host::Engine engine;
  g_heard = 0;
  auto* gone = engine.createNode("Gone")->addComponent<ListeningComponent>();
  auto* kept = engine.createNode("Kept")->addComponent<ListeningComponent>();
  EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(gone, &ListeningComponent::OnEvent));
  EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(kept, &ListeningComponent::OnEvent));
  EventManager::AddListen(EventType::relive, EventCallBack<>::Bind(gone, &ListeningComponent::OnEvent));
  gone->node()->destroy();
  engine.runFrame();
  EventManager::BroadCast(EventType::LeaveLoadEnd);
  EventManager::BroadCast(EventType::relive);
  EXPECT_EQ(g_heard, 1);
  EXPECT_EQ(kept->calls, 1);
  EXPECT_EQ(EventManager::ListenerCount(EventType::LeaveLoadEnd), 1u);
  EXPECT_FALSE(EventManager::HasEntry(EventType::relive));  // its only listener is gone, so is the entry
  // The live one is still the same listener as a fresh binding of it.
  EventManager::RemoveListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(kept, &ListeningComponent::OnEvent));
  EXPECT_FALSE(EventManager::HasEntry(EventType::LeaveLoadEnd));
}

TEST_F(EventBus, EmptyingAnEventThenRemovingAgainReportsNoEntry) {
  auto cb = EventManager::AddListen(EventType::win, EventCallBack<>([] {}));
  EventManager::RemoveListen(EventType::win, cb);
  EXPECT_EQ(errorOf([&] { EventManager::RemoveListen(EventType::win, cb); }), "移除监听错误：没有事件码win");
}

TEST(DelegateMgrSlots, RaiseCallsListenersInOrderAndRemovalTakesTheLastOccurrence) {
  std::vector<std::string> got;
  auto a = DelegateMgr::strengthchange += EventCallBack<>([&] { got.push_back("a"); });
  DelegateMgr::strengthchange += EventCallBack<>([&] { got.push_back("b"); });
  DelegateMgr::strengthchange->Raise();
  DelegateMgr::strengthchange -= a;
  DelegateMgr::strengthchange->Raise();
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "b"}));
  DelegateMgr::strengthchange->clear();

  int sum = 0;
  DelegateMgr::HandleFun<int, int>(std::function<void(int, int)>([&](int x, int y) { sum = x + y; }), 2, 3);
  DelegateMgr::HandleFun<int, int>(std::function<void(int, int)>(), 4, 5);  // missing callback: skipped
  EXPECT_EQ(sum, 5);
}

TEST(FsmState, ChangesCallCloseThenEndWithTheNewStateUntilStopped) {
  Fsm<int> fsm;
  std::vector<std::string> calls;
  fsm.setCloseStateFun([&](int s) { calls.push_back("close" + std::to_string(s)); });
  fsm.setChangeStateEndFun([&](int s) { calls.push_back("end" + std::to_string(s)); });
  fsm.changeState(2);
  fsm.changeState(2);  // same state: nothing
  fsm.StopFsm();
  fsm.changeState(3);  // stopped: nothing
  EXPECT_EQ(calls, (std::vector<std::string>{"close2", "end2"}));
  EXPECT_EQ(fsm.getState(), 2);
}
