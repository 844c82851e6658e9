#pragma once
// The player's stamina record, part of the save file. Moments are file times (100 ns since 1601-01-01 UTC).

#include <cstdint>
#include <tuple>

#include "game/core/StoredFields.h"

class strengthdata {
 public:
  /// Current stamina points; -1 until the first load gives it the constants' palyEnergyCs.
  int32_t nowstrength = -1;
  /// Moment from which the next refill is counted; 0 means not set.
  int64_t lastrecovetime = 0;
  /// Start of the current unlimited-stamina period; 0 means none.
  int64_t infinitestrengthstarttime = 0;
  /// Rewarded videos watched towards the next unlimited period.
  int32_t infinitevideotime = 0;

  static constexpr auto Fields = std::make_tuple(
      Stored("nowstrength", &strengthdata::nowstrength), Stored("lastrecovetime", &strengthdata::lastrecovetime),
      Stored("infinitestrengthstarttime", &strengthdata::infinitestrengthstarttime),
      Stored("infinitevideotime", &strengthdata::infinitevideotime));
};
