#include "game/flow/PlayerDataMgr.h"

#include "game/core/DelegateMgr.h"
#include "game/core/SerializationHelper.h"
#include "game/resources/ConstantDataMgr.h"
#include "host/core/clock.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"

std::string PlayerDataMgr::saveKey;

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

void PlayerDataMgr::Init() {
  saveKey = host::io::dataDir() + "/playerData.json";
  playerData = ReadSaveFile();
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
  std::optional<std::string> text = host::io::readFile(saveKey, &error);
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
    const std::string aside = saveKey + ".bad-" + std::to_string(host::fileTimeNow());
    std::string renameError;
    if (host::io::renameFile(saveKey, aside, &renameError))
      host::logError("save file " + saveKey + " cannot be read (" + error + "); kept aside as " + aside +
                     ", starting a new player");
    else
      host::logError("save file " + saveKey + " cannot be read (" + error + ") nor kept aside (" + renameError +
                     "); starting a new player");
    return nullptr;
  }
  if (!wrongType.empty())
    host::logWarning("save file members of the wrong kind keep their new-player values: " + joined(wrongType));
  if (!missing.empty()) host::logWarning("save file lacks members, new-player values used: " + joined(missing));
  return record;
}

bool PlayerDataMgr::Save() {
  if (!playerData) return false;
  if (saveKey.empty()) saveKey = host::io::dataDir() + "/playerData.json";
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

void PlayerDataMgr::ChanegPower(bool add, int count) {
  playerData->power += add ? count : -count;
  DelegateMgr::refershGold.Raise();
}

void PlayerDataMgr::SetMusicMute(bool mute) {
  if (!playerData) return;  // the sound manager may run before the save is read; nothing to store yet
  playerData->musicMute = mute;
  DelegateMgr::soundChange.Raise();
}

void PlayerDataMgr::SetSoundMute(bool mute) {
  if (!playerData) return;
  playerData->soundMute = mute;
  DelegateMgr::soundChange.Raise();
}

bool PlayerDataMgr::IsSoundMute() const { return playerData && playerData->soundMute; }

bool PlayerDataMgr::IsMusiceMute() const { return playerData && playerData->musicMute; }
