#pragma once
// One attempt at a level, as it was played: which level, which content, where each block of the stroke was laid and
// at which fixed step of the attempt, when the stroke was released, and how and when the attempt ended. Every
// attempt with an outcome is written under <data-dir>/replays/ (the newest 50 kept); `inkway --replay FILE` plays
// one back. The format is described in docs/replays.md.
//
//   AttemptRecord r;
//   std::string error;
//   if (!AttemptRecord::read(path, r, error)) ...;   // a file that is not a record: error says why
//   AttemptRecord::write(r, AttemptRecord::replayFolder());   // the file's path, or "" (logged)

#include <cstdint>
#include <string>
#include <vector>

struct AttemptRecord {
  /// The file's format; a reader refuses other formats.
  static constexpr int kFormat = 1;
  /// How many attempt files the replay folder keeps (the oldest go first).
  static constexpr size_t kKept = 50;
  /// The largest record file read (a stroke of kMaxBlocks blocks takes about a third of it).
  static constexpr uint64_t kMaxFileBytes = uint64_t(1) << 20;
  /// The most blocks a record may hold: far more than a stroke across the screen lays.
  static constexpr size_t kMaxBlocks = 10000;
  /// The latest fixed step a record may name: an hour of play at 0.02 s.
  static constexpr int64_t kMaxStep = 180000;
  /// How far from the world's origin a block may lie, in world units (levels span a few dozen).
  static constexpr float kMaxCoordinate = 10000.0f;
  /// The least distance between two consecutive blocks, in world units: closer ones could not be joined.
  static constexpr float kMinBlockDistance = 1e-3f;

  struct Block {
    float x = 0, y = 0;  // on the stroke plane z = 6.5
    int64_t step = 0;    // fixed step of the attempt (steps since the level was armed) at which it was laid
    bool operator==(const Block&) const = default;
  };

  int level = 0;
  /// The content version the level came from (the build's pack version).
  std::string contentVersion;
  /// Seconds per fixed step the attempt ran at.
  float fixedStep = 0.02f;
  std::vector<Block> blocks;
  /// Fixed step of the release, -1 when the stroke was never released.
  int64_t releaseStep = -1;
  /// "won", "lost", or "" while the attempt runs.
  std::string outcome;
  /// Fixed step at which the outcome was decided, -1 while the attempt runs.
  int64_t outcomeStep = -1;
  /// Why a loss happened, as the game saw it: "hazard", "stall", "hostage", "out of play", "time limit", "second
  /// car" (informational; replays compare outcome and step only).
  std::string reason;

  /// The record as compact JSON text.
  std::string toJson() const;
  /// Reads a record from JSON text; false (and `error`) when the text is not a record of this format or could not be
  /// played to its end: every number is checked in its full range (no block, a block out of the world or on top of
  /// the one before, a step past kMaxStep, a release before the last block are all refused).
  static bool fromJson(const std::string& text, AttemptRecord& out, std::string& error);
  static bool read(const std::string& path, AttemptRecord& out, std::string& error);
  /// Writes `record` into `folder` (created when missing) as attempt-<time>-<level>.json, removing the oldest files
  /// beyond kKept. Answers the file's path, or "" when it could not be written (logged).
  static std::string write(const AttemptRecord& record, const std::string& folder);
  /// <data-dir>/replays
  static std::string replayFolder();
};
