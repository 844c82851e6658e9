#pragma once
// The sink for the analytics service. It forwards nothing yet: initialisation and level start, finish and failure
// are accepted and do nothing; the other events answer "not implemented".

#include "game/telemetry/IDGAnalyticsEvent.h"

class UMengDGAnalytics final : public IDGAnalyticsEvent {
 public:
  AnalyticsResult Init() override { return AnalyticsResult::Ok(); }
  AnalyticsResult OnLevelStart(const std::string&) override { return AnalyticsResult::Ok(); }
  AnalyticsResult OnLevelFinished(const std::string&) override { return AnalyticsResult::Ok(); }
  AnalyticsResult OnLevelFail(const std::string&) override { return AnalyticsResult::Ok(); }
  AnalyticsResult OnLevelRevive(const std::string&) override { return missing("OnLevelRevive"); }
  AnalyticsResult OnLevelSkip(const std::string&) override { return missing("OnLevelSkip"); }
  AnalyticsResult OnSkinBuy(const std::string&) override { return missing("OnSkinBuy"); }
  AnalyticsResult OnSkinLottery(const std::string&) override { return missing("OnSkinLottery"); }
  AnalyticsResult OnSkinUsingChange(const std::string&) override { return missing("OnSkinUsingChange"); }
  AnalyticsResult OnSampleCall(const std::vector<std::string>&) override { return missing("OnSampleCall"); }

 private:
  static AnalyticsResult missing(const char* event) {
    return AnalyticsResult::NotImplemented("UMengDGAnalytics", event);
  }
};
