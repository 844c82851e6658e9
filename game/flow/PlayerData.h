#pragma once
// The player's one saved record. Pages read its fields directly; changes go through PlayerDataMgr.
// Its stored members, in the save file's order, are listed in Fields (the row key Id is not stored).

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/StoredFields.h"
#include "game/flow/strengthdata.h"
#include "game/resources/DataConfigBase.h"

class PlayerData : public DataConfigBase<int32_t> {
 public:
  /// The telemetry login token ("" when not logged in).
  std::string _token;
  /// The installation's random identifier, made by the first telemetry login.
  std::string _uuid;
  /// Stored and not used.
  int32_t playerId = 1000001;
  /// The level being played or to be played next.
  int32_t curLvId = 1;
  /// The highest level reached (unlocked); never above ConstantDataMgr::MaxLeave.
  int32_t allLevel = 1;
  /// Stored and not used.
  int32_t gold = 0;
  /// A counter changed only by PlayerDataMgr::ChanegPower; -1 until the first load gives it palyEnergyCs.
  int32_t power = -1;
  /// The music switch.
  bool musicMute = false;
  /// The sound-effect switch.
  bool soundMute = false;
  /// Stored and not used.
  std::vector<int32_t> skinIds;
  /// The stamina record.
  class strengthdata strengthdata;
  /// The best stars won on each level, level 1 first (0: not won yet; levels past the end: not won). A save
  /// written before stars existed has none and reads as no level won with stars.
  std::vector<int32_t> levelStars;

  /// Does nothing (a hook of the row base).
  void Init() override {}
  /// Gives `power` and `strengthdata.nowstrength` the constants' palyEnergyCs where they are still -1. Does not save.
  void ReSet();

  static constexpr auto Fields =
      std::make_tuple(Stored("_token", &PlayerData::_token), Stored("_uuid", &PlayerData::_uuid),
                      Stored("playerId", &PlayerData::playerId), Stored("curLvId", &PlayerData::curLvId),
                      Stored("allLevel", &PlayerData::allLevel), Stored("gold", &PlayerData::gold),
                      Stored("power", &PlayerData::power), Stored("musicMute", &PlayerData::musicMute),
                      Stored("soundMute", &PlayerData::soundMute), Stored("skinIds", &PlayerData::skinIds),
                      Stored("strengthdata", &PlayerData::strengthdata), Stored("levelStars", &PlayerData::levelStars));
};
