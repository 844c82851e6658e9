#pragma once
// Owner of the player's saved record: reads <data dir>/playerData.json at boot, makes a new player when there is
// none, and writes the whole record back whenever a caller asks.
//
//   PlayerDataMgr::Instance()->Init();                       // once at boot, after the tables are loaded
//   int level = PlayerDataMgr::Instance()->playerData->curLvId;
//   PlayerDataMgr::Instance()->Save();
//
// The save file is one compact JSON object with the members of PlayerData in their order, e.g. a new player's:
// {"_token":"","_uuid":"","playerId":1000001,"curLvId":1,"allLevel":1,"gold":0,"power":-1,"musicMute":false,
//  "soundMute":false,"skinIds":[],"strengthdata":{"nowstrength":-1,"lastrecovetime":0,
//  "infinitestrengthstarttime":0,"infinitevideotime":0},"levelStars":[]}
//
// Damaged saves: a file that is not a JSON object is kept aside as "playerData.json.bad-<file time>" and a new
// player starts; a member that is missing or of the wrong kind keeps its new-player value. Both are logged.
// Save() replaces the file atomically, so a crash while saving leaves the previous record whole.

#include <cstdint>
#include <memory>
#include <string>

#include "game/flow/PlayerData.h"
#include "game/resources/DataSingleton.h"
#include "host/core/context.h"

class PlayerDataMgr : public DataSingleton<PlayerDataMgr, PlayerData, int32_t> {
 public:
  /// The largest save file read, in bytes (a player's record is under 1 KiB); a larger one is kept aside as damaged.
  static constexpr uint64_t kMaxSaveBytes = uint64_t(1) << 20;
  /// The save file's full path: the app data directory followed by "/playerData.json" (set by Init).
  static inline host::PerEngine<std::string> saveKey;
  /// The record; absent until Init().
  std::unique_ptr<PlayerData> playerData;

  /// Reads the save file, or creates, saves and announces a new player; then ReSet()s the record.
  void Init();
  /// Writes the record (when it exists) to the save file, replacing it. False when the write failed (logged).
  bool Save();

  int GetCurLv() const { return playerData->curLvId; }
  int GetTotalLv() const { return playerData->allLevel; }
  /// After a win of the highest level reached: the next level, or level 1 with every level unlocked after the
  /// last one. Does not save.
  void ToNextLevel();
  /// Level `lv` was won: the progress moves on to the highest level won + 1 (capped by MaxLeave, as ToNextLevel), or,
  /// after a replay of an earlier level, only the current level to the one after it. A level beyond the progress
  /// (unlocked by a video on the level-selection page) counts like the progress level: its win is never lost. Does
  /// not save.
  void LevelWon(int lv);

  /// The best stars won on level `lv` (0: none yet, or no record).
  int GetStars(int lv) const;
  /// Keeps `stars` as level `lv`'s best when it beats the stored one (1 to 3; others are ignored). Does not save.
  /// True when it was a new best.
  bool RecordStars(int lv, int stars);

  int GetPower() const { return playerData->power; }
  /// Adds `count` to `power` (or subtracts it) and raises DelegateMgr::refershGold.
  void ChanegPower(bool add, int count);

  /// Store the switch (without saving) and raise DelegateMgr::soundChange.
  void SetMusicMute(bool mute);
  void SetSoundMute(bool mute);
  /// True only when the record exists and its switch is set.
  bool IsSoundMute() const;
  bool IsMusiceMute() const;

  /// Does nothing.
  void Clear() {}

 private:
  std::unique_ptr<PlayerData> ReadSaveFile();
};
