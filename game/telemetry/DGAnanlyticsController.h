#pragma once
// The game's one entry point for analytics events, and the factory that builds the dispatcher behind it.
//
//   DGAnanlyticsController::OnLevelStart("3");
//
// The dispatcher (with its one sink, UMengDGAnalytics) is built on first use and lives for the process. An event
// that a sink does not handle is logged ("analytics: UMengDGAnalytics.OnLevelRevive: not implemented") and the
// game carries on.

#include <memory>
#include <string>

#include "game/telemetry/IDGAnalyticsEvent.h"

class DGAnalyticsFactory {
 public:
  /// A dispatcher with one new UMengDGAnalytics sink.
  static std::shared_ptr<IDGAnalyticsEvent> CreatDGAnalytics();
};

class DGAnanlyticsController {
 public:
  /// The dispatcher, from DGAnalyticsFactory::CreatDGAnalytics() on first use.
  static IDGAnalyticsEvent& iDGAnalyticsEvent();

  static void InitAnalytics();
  static void OnSkinUsingChange(const std::string& skinId);
  static void OnSkinBuy(const std::string& skinId);
  static void OnSkinLottery(const std::string& skinId);
  static void OnLevelStart(const std::string& levelId);
  static void OnLevelFail(const std::string& levelId);
  static void OnLevelRevive(const std::string& levelId);
  static void OnLevelFinished(const std::string& levelId);
  static void OnLevelSkip(const std::string& levelId);
};
