#pragma once
// The analytics dispatcher: passes every event to each sink, in the order they were added. A sink that answers an
// error stops that event there (later sinks do not get it) and the error is the dispatcher's answer.

#include <memory>
#include <vector>

#include "game/telemetry/IDGAnalyticsEvent.h"

class DGAnalyticsEventManager final : public IDGAnalyticsEvent {
 public:
  /// The sinks, in the order added.
  std::vector<std::shared_ptr<IDGAnalyticsEvent>> iDGAnalyticsEvent;

  /// Appends `idg`; an absent sink is ignored; a sink added twice is called twice.
  void AddAnalyticsListener(std::shared_ptr<IDGAnalyticsEvent> idg);

  AnalyticsResult Init() override;
  AnalyticsResult OnSkinUsingChange(const std::string& skinId) override;
  AnalyticsResult OnSkinBuy(const std::string& skinId) override;
  AnalyticsResult OnSkinLottery(const std::string& skinId) override;
  AnalyticsResult OnLevelStart(const std::string& levelId) override;
  AnalyticsResult OnLevelFail(const std::string& levelId) override;
  AnalyticsResult OnLevelRevive(const std::string& levelId) override;
  AnalyticsResult OnLevelFinished(const std::string& levelId) override;
  AnalyticsResult OnLevelSkip(const std::string& levelId) override;
  AnalyticsResult OnSampleCall(const std::vector<std::string>& para) override;

 private:
  template <class Fn>
  AnalyticsResult each(Fn&& fn);
};
