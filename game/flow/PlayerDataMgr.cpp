#include "game/flow/PlayerDataMgr.h"

#include <algorithm>

#include "game/core/DelegateMgr.h"
#include "game/core/SerializationHelper.h"
#include "game/resources/ConstantDataMgr.h"
#include "host/core/clock.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"


namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

namespace {

/// Brings the saved stamina record's values into what the stamina arithmetic can use, and says which were not:
/// points below -1 (the "not given yet" mark) or above a million, moments before 1601 or more than a day after the
/// clock (a device clock once set ahead would stop the refill for decades, or give unlimited stamina as long),
/// a negative video count.
void repairStamina(strengthdata& s) {
  constexpr int32_t kMostPoints = 1000000;
  const host::FileTime now = host::fileTimeNow();
  const host::FileTime latest = now + 24 * 3600 * host::kFileTimePerSecond;
  std::vector<std::string> repaired;
  if (s.nowstrength < -1 || s.nowstrength > kMostPoints) {
    s.nowstrength = std::clamp(s.nowstrength, 0, kMostPoints);
    repaired.push_back("nowstrength");
  }
  if (s.lastrecovetime < 0) {
    s.lastrecovetime = 0;  // not set: the refill counts from the first tick
    repaired.push_back("lastrecovetime");
  } else if (s.lastrecovetime > latest) {
    s.lastrecovetime = now;
    repaired.push_back("lastrecovetime");
  }
  if (s.infinitestrengthstarttime < 0) {
    s.infinitestrengthstarttime = 0;  // none
    repaired.push_back("infinitestrengthstarttime");
  } else if (s.infinitestrengthstarttime > latest) {
    s.infinitestrengthstarttime = now;
    repaired.push_back("infinitestrengthstarttime");
  }
  if (s.infinitevideotime < 0 || s.infinitevideotime > kMostPoints) {
    s.infinitevideotime = 0;
    repaired.push_back("infinitevideotime");
  }
  if (!repaired.empty()) host::logWarning("save file stamina values out of range were repaired: " + joined(repaired));
}

/// Progress the levels cannot have: a highest level below 1 or beyond MaxLeave, a current level outside 1 to the
/// highest reached. Brought within them (and said), so the next win cannot step past the end of the arithmetic.
/// Before the tables are read (a page opened on its own) MaxLeave is not known yet: the most any table may give.
/// A current level two or more past the highest reached is a win the highest level missed (an earlier game counted
/// the wins of a level unlocked by a video only in the current level): it counts, nothing won is taken back.
void repairProgress(PlayerData& p) {
  const int32_t most = *ConstantDataMgr::MaxLeave > 0 ? *ConstantDataMgr::MaxLeave : ConstantDataMgr::kMostLevels;
  const int32_t reached =
      static_cast<int64_t>(p.curLvId) > static_cast<int64_t>(p.allLevel) + 1 && p.allLevel >= 1 ? p.curLvId : p.allLevel;
  const int32_t all = std::clamp(reached, 1, most);
  const int32_t cur = std::clamp(p.curLvId, 1, all);
  if (all == p.allLevel && cur == p.curLvId) return;
  host::logWarning("save file progress out of range was repaired: curLvId " + std::to_string(p.curLvId) + " -> " +
                   std::to_string(cur) + ", allLevel " + std::to_string(p.allLevel) + " -> " + std::to_string(all));
  p.allLevel = all;
  p.curLvId = cur;
}

/// Stars no win can earn (below 0, above three) or for levels no table can have: brought within them (and said).
void repairStars(PlayerData& p) {
  bool repaired = false;
  if (p.levelStars.size() > static_cast<size_t>(ConstantDataMgr::kMostLevels)) {
    p.levelStars.resize(static_cast<size_t>(ConstantDataMgr::kMostLevels));
    repaired = true;
  }
  for (int32_t& s : p.levelStars) {
    const int32_t fixed = std::clamp(s, 0, 3);
    repaired = repaired || fixed != s;
    s = fixed;
  }
  if (repaired) host::logWarning("save file stars out of range were repaired");
}

}  // namespace

void PlayerDataMgr::Init() {
  saveKey = host::io::dataDir() + "/playerData.json";
  playerData = ReadSaveFile();
  if (playerData) {
    repairStamina(playerData->strengthdata);
    repairProgress(*playerData);
    repairStars(*playerData);
  }
  if (!playerData) {
    playerData = std::make_unique<PlayerData>();
    playerData->Init();
    Save();
    host::logInfo("新玩家!");
  }
  playerData->ReSet();
}

std::unique_ptr<PlayerData> PlayerDataMgr::ReadSaveFile() {
  if (!host::io::fileExists(saveKey)) return nullptr;
  std::string error;
  std::optional<std::string> text = host::io::readFile(saveKey, &error, kMaxSaveBytes);
  auto record = std::make_unique<PlayerData>();
  std::vector<std::string> wrongType;
  std::vector<std::string> missing;
  bool readable = text.has_value();
  if (readable) {
    try {
      SerializationHelper::FromJsonLenient(*text, *record, wrongType, missing);
    } catch (const SerializationError& e) {
      readable = false;
      error = e.what();
    }
  }
  if (!readable) {
    // Keep the damaged file for whoever wants to look at it, and start a new player.
    const std::string aside = *saveKey + ".bad-" + std::to_string(host::fileTimeNow());
    std::string renameError;
    if (host::io::renameFile(saveKey, aside, &renameError))
      host::logError("save file " + *saveKey + " cannot be read (" + error + "); kept aside as " + aside +
                     ", starting a new player");
    else
      host::logError("save file " + *saveKey + " cannot be read (" + error + ") nor kept aside (" + renameError +
                     "); starting a new player");
    return nullptr;
  }
  if (!wrongType.empty())
    host::logWarning("save file members of the wrong kind keep their new-player values: " + joined(wrongType));
  // A save written before stars existed has no stars: expected, not a fault of the file.
  if (const auto stars = std::find(missing.begin(), missing.end(), "levelStars"); stars != missing.end()) {
    missing.erase(stars);
    host::logInfo("save file from before stars: no level has stars yet");
  }
  if (!missing.empty()) host::logWarning("save file lacks members, new-player values used: " + joined(missing));
  return record;
}

bool PlayerDataMgr::Save() {
  if (!playerData) return false;
  if (saveKey->empty()) saveKey = host::io::dataDir() + "/playerData.json";
  std::string error;
  if (!host::io::writeFile(saveKey, SerializationHelper::ToJson(*playerData), &error)) {
    host::logError("cannot save the player's record: " + error);
    return false;
  }
  return true;
}

void PlayerDataMgr::ToNextLevel() {
  playerData->curLvId += 1;
  playerData->allLevel += 1;
  if (playerData->allLevel > ConstantDataMgr::MaxLeave) {
    playerData->allLevel = ConstantDataMgr::MaxLeave;
    playerData->curLvId = 1;
  }
}

void PlayerDataMgr::LevelWon(int lv) {
  if (lv >= playerData->allLevel) {
    playerData->allLevel = lv;
    playerData->curLvId = lv;
    ToNextLevel();
  } else {
    playerData->curLvId = lv + 1;
  }
}

int PlayerDataMgr::GetStars(int lv) const {
  if (!playerData || lv < 1 || static_cast<size_t>(lv) > playerData->levelStars.size()) return 0;
  return playerData->levelStars[static_cast<size_t>(lv) - 1];
}

bool PlayerDataMgr::RecordStars(int lv, int stars) {
  if (!playerData || lv < 1 || lv > ConstantDataMgr::kMostLevels || stars < 1 || stars > 3) return false;
  std::vector<int32_t>& all = playerData->levelStars;
  if (all.size() < static_cast<size_t>(lv)) all.resize(static_cast<size_t>(lv), 0);
  if (all[static_cast<size_t>(lv) - 1] >= stars) return false;
  all[static_cast<size_t>(lv) - 1] = stars;
  return true;
}

void PlayerDataMgr::ChanegPower(bool add, int count) {
  playerData->power += add ? count : -count;
  DelegateMgr::refershGold->Raise();
}

void PlayerDataMgr::SetMusicMute(bool mute) {
  if (!playerData) return;  // the sound manager may run before the save is read; nothing to store yet
  playerData->musicMute = mute;
  DelegateMgr::soundChange->Raise();
}

void PlayerDataMgr::SetSoundMute(bool mute) {
  if (!playerData) return;
  playerData->soundMute = mute;
  DelegateMgr::soundChange->Raise();
}

bool PlayerDataMgr::IsSoundMute() const { return playerData && playerData->soundMute; }

bool PlayerDataMgr::IsMusiceMute() const { return playerData && playerData->musicMute; }
