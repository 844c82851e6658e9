#pragma once
// A developer's look at the ad layer without the rest of the game. When its scene starts it chooses the package's
// network (`network`, "HouseAds" by default) and sets AdDisplayer's five callbacks to log lines:
//   "ad probe: recovered", "ad probe: earned", "ad probe: skipped", "ad probe: full-screen done",
//   "ad probe: opening done".
// The end-to-end run of the house ads starts from a scene holding an AdDisplayer and this probe, and drives them
// with the ad script steps (game/ads/AdScriptSteps.h):
//
//   {"roots": [{"name": "Ads", "components": [{"type": "AdDisplayer"}, {"type": "AdProbe"}]}]}
#include <string>

#include "host/core/component.h"

class AdProbe : public host::Component {
 public:
  std::string network = "HouseAds";
  /// When above 0, the house ads' rewarded and full-screen videos run this many seconds (a short run for tests).
  float videoSeconds = 0;

  void start() override;
  /// Sets the five callbacks again (each fires once).
  static void Arm();
};
