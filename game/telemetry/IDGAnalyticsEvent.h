#pragma once
// The analytics event interface: the dispatcher and every sink implement it, so they are interchangeable.
//
// Each event answers an AnalyticsResult: ok, or the error that stopped it (a sink that does not implement an event
// answers AnalyticsResult::NotImplemented). Errors are answers, never exceptions, so a frame never sees one.

#include <string>
#include <vector>

struct AnalyticsResult {
  /// "" when the event was handled.
  std::string error;
  bool ok() const { return error.empty(); }
  static AnalyticsResult Ok() { return {}; }
  static AnalyticsResult NotImplemented(const std::string& who, const std::string& event) {
    return {who + "." + event + ": not implemented"};
  }
};

class IDGAnalyticsEvent {
 public:
  virtual ~IDGAnalyticsEvent() = default;
  virtual AnalyticsResult Init() = 0;
  /// The player changed the skin in use.
  virtual AnalyticsResult OnSkinUsingChange(const std::string& skinId) = 0;
  /// The player bought a skin.
  virtual AnalyticsResult OnSkinBuy(const std::string& skinId) = 0;
  /// The player won a skin in a draw.
  virtual AnalyticsResult OnSkinLottery(const std::string& skinId) = 0;
  virtual AnalyticsResult OnLevelStart(const std::string& levelId) = 0;
  virtual AnalyticsResult OnLevelFail(const std::string& levelId) = 0;
  virtual AnalyticsResult OnLevelRevive(const std::string& levelId) = 0;
  virtual AnalyticsResult OnLevelFinished(const std::string& levelId) = 0;
  virtual AnalyticsResult OnLevelSkip(const std::string& levelId) = 0;
  /// A free-form event.
  virtual AnalyticsResult OnSampleCall(const std::vector<std::string>& para) = 0;
};
