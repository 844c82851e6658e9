#include "game/telemetry/DGAnanlyticsController.h"

#include "game/telemetry/DGAnalyticsEventManager.h"
#include "game/telemetry/UMengDGAnalytics.h"
#include "host/core/log.h"

namespace {
void report(const AnalyticsResult& r) {
  if (!r.ok()) host::logWarning("analytics: " + r.error);
}
}  // namespace

std::shared_ptr<IDGAnalyticsEvent> DGAnalyticsFactory::CreatDGAnalytics() {
  auto manager = std::make_shared<DGAnalyticsEventManager>();
  manager->AddAnalyticsListener(std::make_shared<UMengDGAnalytics>());
  return manager;
}

IDGAnalyticsEvent& DGAnanlyticsController::iDGAnalyticsEvent() {
  static const std::shared_ptr<IDGAnalyticsEvent> dispatcher = DGAnalyticsFactory::CreatDGAnalytics();
  return *dispatcher;
}

void DGAnanlyticsController::InitAnalytics() { report(iDGAnalyticsEvent().Init()); }
void DGAnanlyticsController::OnSkinUsingChange(const std::string& id) {
  report(iDGAnalyticsEvent().OnSkinUsingChange(id));
}
void DGAnanlyticsController::OnSkinBuy(const std::string& id) { report(iDGAnalyticsEvent().OnSkinBuy(id)); }
void DGAnanlyticsController::OnSkinLottery(const std::string& id) { report(iDGAnalyticsEvent().OnSkinLottery(id)); }
void DGAnanlyticsController::OnLevelStart(const std::string& id) { report(iDGAnalyticsEvent().OnLevelStart(id)); }
void DGAnanlyticsController::OnLevelFail(const std::string& id) { report(iDGAnalyticsEvent().OnLevelFail(id)); }
void DGAnanlyticsController::OnLevelRevive(const std::string& id) { report(iDGAnalyticsEvent().OnLevelRevive(id)); }
void DGAnanlyticsController::OnLevelFinished(const std::string& id) { report(iDGAnalyticsEvent().OnLevelFinished(id)); }
void DGAnanlyticsController::OnLevelSkip(const std::string& id) { report(iDGAnalyticsEvent().OnLevelSkip(id)); }
