#include "game/flow/PlayerData.h"

#include "game/resources/ConstantDataMgr.h"

void PlayerData::ReSet() {
  if (power == -1) power = ConstantDataMgr::palyEnergyCs;
  if (strengthdata.nowstrength == -1) strengthdata.nowstrength = ConstantDataMgr::palyEnergyCs;
}
