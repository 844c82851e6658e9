#include "game/telemetry/DGAnalyticsEventManager.h"

void DGAnalyticsEventManager::AddAnalyticsListener(std::shared_ptr<IDGAnalyticsEvent> idg) {
  if (idg) iDGAnalyticsEvent.push_back(std::move(idg));
}

template <class Fn>
AnalyticsResult DGAnalyticsEventManager::each(Fn&& fn) {
  // A copy: a sink may add sinks while it handles an event; they get the next one.
  const auto sinks = iDGAnalyticsEvent;
  for (const auto& sink : sinks)
    if (AnalyticsResult r = fn(*sink); !r.ok()) return r;
  return AnalyticsResult::Ok();
}

AnalyticsResult DGAnalyticsEventManager::Init() {
  return each([](IDGAnalyticsEvent& s) { return s.Init(); });
}
AnalyticsResult DGAnalyticsEventManager::OnSkinUsingChange(const std::string& skinId) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnSkinUsingChange(skinId); });
}
AnalyticsResult DGAnalyticsEventManager::OnSkinBuy(const std::string& skinId) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnSkinBuy(skinId); });
}
AnalyticsResult DGAnalyticsEventManager::OnSkinLottery(const std::string& skinId) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnSkinLottery(skinId); });
}
AnalyticsResult DGAnalyticsEventManager::OnLevelStart(const std::string& levelId) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnLevelStart(levelId); });
}
AnalyticsResult DGAnalyticsEventManager::OnLevelFail(const std::string& levelId) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnLevelFail(levelId); });
}
AnalyticsResult DGAnalyticsEventManager::OnLevelRevive(const std::string& levelId) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnLevelRevive(levelId); });
}
AnalyticsResult DGAnalyticsEventManager::OnLevelFinished(const std::string& levelId) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnLevelFinished(levelId); });
}
AnalyticsResult DGAnalyticsEventManager::OnLevelSkip(const std::string& levelId) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnLevelSkip(levelId); });
}
AnalyticsResult DGAnalyticsEventManager::OnSampleCall(const std::vector<std::string>& para) {
  return each([&](IDGAnalyticsEvent& s) { return s.OnSampleCall(para); });
}
