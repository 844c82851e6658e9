#pragma once
// The configuration of an ad provider: its unit identifiers and app identifier. These are settings of the
// provider that is attached; none is built into the game.

#include <string>
#include <vector>

class AdBase {
 public:
  virtual ~AdBase() = default;

  std::vector<std::string> videoIds;  // rewarded-video units
  std::vector<std::string> bannerIds;
  std::vector<std::string> fullVideoIds;   // full-screen video units
  std::vector<std::string> insetVideoIds;  // interstitial units
  std::string appId;                       // the provider's app identifier
  std::vector<std::string> splIds;         // splash units
  std::string logSgin = "AD-->";           // prefix of the provider's log lines

  /// Writes `logSgin` followed by `text` to the log.
  virtual void ShowLog(const std::string& text);
  /// Readies the provider; the base does nothing.
  virtual void Init() {}
};
