#pragma once
// Why a rewarded video is asked for. The ad manager hands it to the provider unchanged; the telemetry client maps
// each reason to the action it logs.
#include <cstdint>

enum class VideoADType : int32_t {
  BuyStrengthVideo = 0,
  InfinitiStrengthVideo = 1,
  UnLockHeroVideo = 2,
  ReliveAD = 3,
  TryEquipAD = 4,
  EndForceAD = 5,
  UnLockLevel = 6,
  GetTips = 7,
};
