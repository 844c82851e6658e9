// The analytics dispatcher, its factory, the controller and the service's sink.
#include <gtest/gtest.h>

#include "game/telemetry/DGAnalyticsEventManager.h"
#include "game/telemetry/DGAnanlyticsController.h"
#include "game/telemetry/UMengDGAnalytics.h"
#include "tests/support/quiet_log.h"

namespace {

// A sink that writes down what reaches it; OnLevelSkip fails like an unimplemented handler.
class Recorder final : public IDGAnalyticsEvent {
 public:
  Recorder(std::string name, std::vector<std::string>& out) : m_name(std::move(name)), m_out(out) {}
  AnalyticsResult Init() override { return note("Init", ""); }
  AnalyticsResult OnSkinUsingChange(const std::string& id) override { return note("OnSkinUsingChange", id); }
  AnalyticsResult OnSkinBuy(const std::string& id) override { return note("OnSkinBuy", id); }
  AnalyticsResult OnSkinLottery(const std::string& id) override { return note("OnSkinLottery", id); }
  AnalyticsResult OnLevelStart(const std::string& id) override { return note("OnLevelStart", id); }
  AnalyticsResult OnLevelFail(const std::string& id) override { return note("OnLevelFail", id); }
  AnalyticsResult OnLevelRevive(const std::string& id) override { return note("OnLevelRevive", id); }
  AnalyticsResult OnLevelFinished(const std::string& id) override { return note("OnLevelFinished", id); }
  AnalyticsResult OnLevelSkip(const std::string& id) override {
    note("OnLevelSkip", id);
    return AnalyticsResult::NotImplemented(m_name, "OnLevelSkip");
  }
  AnalyticsResult OnSampleCall(const std::vector<std::string>& p) override {
    return note("OnSampleCall", p.empty() ? "" : p[0]);
  }

 private:
  AnalyticsResult note(const std::string& event, const std::string& arg) {
    m_out.push_back(m_name + "." + event + "(" + arg + ")");
    return AnalyticsResult::Ok();
  }
  std::string m_name;
  std::vector<std::string>& m_out;
};

TEST(DGAnalyticsEventManager, CallsEverySinkInTheOrderAddedAndStopsAtAnError) {
  std::vector<std::string> calls;
  DGAnalyticsEventManager manager;
  auto a = std::make_shared<Recorder>("a", calls);
  manager.AddAnalyticsListener(a);
  manager.AddAnalyticsListener(nullptr);
  manager.AddAnalyticsListener(std::make_shared<Recorder>("b", calls));
  manager.AddAnalyticsListener(a);
  EXPECT_TRUE(manager.OnLevelStart("3").ok());
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnLevelStart(3)", "b.OnLevelStart(3)", "a.OnLevelStart(3)"}));
  calls.clear();
  const AnalyticsResult r = manager.OnLevelSkip("4");
  EXPECT_EQ(r.error, "a.OnLevelSkip: not implemented");
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnLevelSkip(4)"}));
}

TEST(UMengDGAnalytics, AcceptsTheLevelEventsAndAnswersNotImplementedForTheRest) {
  UMengDGAnalytics sink;
  EXPECT_TRUE(sink.Init().ok());
  EXPECT_TRUE(sink.OnLevelStart("1").ok());
  EXPECT_TRUE(sink.OnLevelFinished("1").ok());
  EXPECT_TRUE(sink.OnLevelFail("1").ok());
  for (const AnalyticsResult& r : {sink.OnLevelRevive("1"), sink.OnLevelSkip("1"), sink.OnSkinBuy("s"),
                                   sink.OnSkinLottery("s"), sink.OnSkinUsingChange("s"), sink.OnSampleCall({"x"})})
    EXPECT_NE(r.error.find("UMengDGAnalytics."), std::string::npos) << r.error;
}

TEST(DGAnalyticsFactory, BuildsADispatcherWithOneServiceSink) {
  auto built = DGAnalyticsFactory::CreatDGAnalytics();
  auto* manager = dynamic_cast<DGAnalyticsEventManager*>(built.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->iDGAnalyticsEvent.size(), 1u);
  EXPECT_NE(dynamic_cast<UMengDGAnalytics*>(manager->iDGAnalyticsEvent[0].get()), nullptr);
}

TEST(DGAnanlyticsController, AnUnimplementedEventIsLoggedAndNeverThrows) {
  inkway_test::QuietLog log;
  EXPECT_NO_THROW(DGAnanlyticsController::InitAnalytics());
  EXPECT_NO_THROW(DGAnanlyticsController::OnLevelStart("3"));
  EXPECT_TRUE(log.entries().empty());
  EXPECT_NO_THROW(DGAnanlyticsController::OnLevelRevive("3"));
  EXPECT_NO_THROW(DGAnanlyticsController::OnSkinBuy("7"));
  EXPECT_TRUE(log.contains("analytics: UMengDGAnalytics.OnLevelRevive: not implemented"));
  EXPECT_TRUE(log.contains("analytics: UMengDGAnalytics.OnSkinBuy: not implemented"));
}

}  // namespace
