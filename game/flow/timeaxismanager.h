#pragma once
// Stamina. Every play costs a point; points refill one per tlRecover seconds of wall-clock time up to
// palyEnergyMax (also while the game is closed: the refill is worked out from the saved times), stamina videos
// add palyEnergyMax points (past the cap), and infiniteEnergyVideo unlimited-stamina videos open a period of
// infinitetime hours in which plays are free. Everything lives in the player's saved stamina record; all times are
// file times (100 ns since 1601-01-01 UTC) from the injectable clock, host::fileTimeNow().
//
// Once a second of real time (a repeating timer on the level controller, also while the time scale is 0) the
// refill is brought up to date and nextrecovetime gets the time to the next point as "minutes:seconds" without
// leading zeros ("4:7", "0:59").

#include <cstdint>
#include <memory>
#include <string>

#include "game/core/timecounter.h"
#include "host/core/component.h"
#include "host/core/object.h"
#include "host/core/context.h"

class timeaxismanager : public host::Component {
 public:
  /// The live stamina manager: set when it is created.
  static inline host::PerEngine<host::Weak<timeaxismanager>> ins;

  /// Length of an unlimited-stamina period, in hours.
  float infinitetime = 24;
  /// Minutes and seconds to the next refilled point ("4:7"); empty until the first countdown.
  std::string nextrecovetime;

  void onCreated() override;
  /// Starts the once-a-second refill tick (its first tick runs at once).
  void start() override;
  void onDestroyed() override;

  /// Brings the refill up to date and refreshes the countdown.
  void counttili();
  /// There are at least `strengthnum` points.
  bool iscanusestrength(int strengthnum) const;
  /// Spends `num` points (callers check iscanusestrength first). Spending from the cap or above starts the refill
  /// clock.
  void usestrength(int num, bool savedata);
  /// Adds `num` points, without a cap.
  void changestrength(int num, bool savedata);
  /// An unlimited period is running.
  bool isinfinite() const;
  /// Counts one unlimited-stamina video; the infiniteEnergyVideo-th starts an unlimited period.
  void addinfinitvideotime(bool savedata);

 private:
  std::shared_ptr<timecounter> m_tick;
};
