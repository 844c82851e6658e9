#include "game/resources/ConstantDataMgr.h"

int32_t ConstantDataMgr::palyEnergyCs = 0;
int32_t ConstantDataMgr::palyEnergyMax = 0;
int32_t ConstantDataMgr::tlRecover = 0;
int32_t ConstantDataMgr::realName = 0;
int32_t ConstantDataMgr::infiniteEnergyVideo = 0;
int32_t ConstantDataMgr::endAdv = 0;
float ConstantDataMgr::insertAdvCd = 0;
int32_t ConstantDataMgr::MaxLeave = 0;
float ConstantDataMgr::curTimeinsertAdvTime = -10000;
