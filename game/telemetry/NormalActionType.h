#pragma once
// Page and choice events the game reports to the log server (HTTP::NormalActionLog).
#include <cstdint>

enum class NormalActionType : int32_t {
  OpenPageRead = 0,
  OpenPageGame = 1,
  OpenPageGameOver = 2,
  OpenPageRelive = 3,
  OpenPageUnlockHero = 4,
  OpenPageStrength = 5,
  OpenPageTryEquip = 6,
  OpenPageRank = 7,
  ChoseHero = 8,
  UnlockHero = 9,
};
