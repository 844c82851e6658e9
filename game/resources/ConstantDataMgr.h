#pragma once
// The constants of the `constant` table: stamina, ads, level count and compliance switches. Each is read from the
// table row whose Id is the field's name; they hold 0 until the table is loaded.

#include <cstdint>
#include <functional>
#include <string>

#include "game/resources/ConstantData.h"
#include "game/resources/DataSingleton.h"
#include "host/core/context.h"

class ConstantDataMgr : public DataSingleton<ConstantDataMgr, ConstantData, std::string> {
 public:
  /// Stamina given to a new player.
  static inline host::PerEngine<int32_t> palyEnergyCs;
  /// Stamina cap of the refill and of a full refill.
  static inline host::PerEngine<int32_t> palyEnergyMax;
  /// Time for one stamina point to refill; 0 stops the refill.
  static inline host::PerEngine<int32_t> tlRecover;
  /// Non-zero: real-name verification is asked at boot.
  static inline host::PerEngine<int32_t> realName;
  /// Rewarded videos to watch for a period of unlimited stamina.
  static inline host::PerEngine<int32_t> infiniteEnergyVideo;
  /// Ad at the end of a level: 2 full-screen video, 1 rewarded video, other values none.
  static inline host::PerEngine<int32_t> endAdv;
  /// Least time between two interstitials.
  static inline host::PerEngine<float> insertAdvCd;
  /// Number of levels: caps progress and the level list.
  static inline host::PerEngine<int32_t> MaxLeave;
  /// The most levels a table may give as MaxLeave.
  static constexpr int32_t kMostLevels = 100000;
  /// Not read from the table and not used.
  static inline host::PerEngine<float> curTimeinsertAdvTime = -10000.0f;

  /// Reads the rows, then the eight constants from the rows named after them. A row that is missing, whose value
  /// is not a number, or whose value makes no sense (stamina below 0 or above 1,000,000, a cap or MaxLeave below 1,
  /// a refill longer than a year, infiniteEnergyVideo below 1, a negative insertAdvCd) is logged and the constant
  /// keeps the value of the build's own table ("Json/constant").
  void InitJson(const nlohmann::json& jsonData) override;
  /// The end-of-level video by endAdv (2 full-screen, 1 rewarded for EndForceAD, else none); `action` runs after
  /// it, whether it was watched or failed, and at once when there is none.
  void ShowEndAdv(std::function<void()> action);
};
