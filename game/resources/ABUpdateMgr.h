#pragma once
// The hot update: every content pack reaches the device through it. At boot the loading page hands over with
//
//   ABUpdateMgr::Instance()->CheckUpdate(next, this);   // `this`: the loading page (a component and an UpdateView)
//
// Steps: the remote version.txt (webPath = bundleTable with {0} gameKey, {1} the platform folder, {2} the version)
// against the local one in the pack folder (ABMgr::abRootPath); the remote UpdateData.json against the local one;
// the packs whose CRC differs, after the player confirmed the size ("需要下载{0}M热更文件,是否下载?"), at most
// maxIeCount at once, each with its ".manifest"; the local catalogue checkpointed every maxSaveCrcCount megabytes;
// the catalogue and then the version written last. Win takes no part (`next` runs at once).
//
// What the device can rely on:
// - a pack is recorded in the local catalogue only after a 2xx answer whose CRC-32 equals the catalogue's crc, and
//   after the pack and its manifest were both written (each atomically, host::io::writeFile). A 404 or 500 body, a
//   wrong checksum or a failed write asks the player to retry, and nothing is recorded;
// - a catalogue entry whose path would leave the pack folder (an absolute path, a ".." that climbs out) or would
//   replace the catalogue or the version file makes the whole catalogue bad: nothing is written, the retry box shows;
//   so does an entry whose path is not its name (the loader looks for a pack only under its name) and a name listed
//   twice;
// - an update ends only when the manifest pack and every pack it lists are recorded and on the device where the
//   loader looks (a catalogue that leaves one out has failed: the catalogue retry box, the version is not written);
// - the local catalogue never claims a pack that is not there: a local entry whose file is missing or whose path is
//   not its name is dropped when the catalogues are compared, and the pack is fetched again;
// - the catalogue work is linear and runs off the main thread (parsing, the comparison, the check of what is on the
//   device): a catalogue of 200,000 entries holds no frame up (bench/hot_update_bench.cpp);
// - a remote version text with fewer than three numbers, a failed or unreadable catalogue get the retry box too;
//   whitespace around the version text is ignored; an unreadable local catalogue counts as none;
// - when several downloads fail together, one box stands for all of them and its OK queues every failed pack again;
// - a catalogue comparison that finds every pack in writes a missing or older version (a kill after the last
//   catalogue write);
// - the loaded packs and manifest of the pack loader (ABMgr) are dropped once the update completes, so nothing read
//   before it can pin old content.
// Together with the atomic writes this means a kill at any moment leaves files the next boot recovers from: an
// unrecorded pack is downloaded again, a recorded one is whole and verified, and the version is new only once
// every pack is in (docs/hot-update.md).
//
// The player is asked through `showWindow` (wired to the message box PageWanted: OK runs `ok`, Cancel quits); with
// nothing wired the update logs and waits there. Every routine runs on the loading page and every transfer belongs
// to it: they stop if the page goes away.

#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/core/Singleton.h"
#include "game/resources/ABConfig.h"
#include "host/core/component.h"
#include "host/core/object.h"
#include "host/core/routine.h"
#include "host/core/context.h"

/// What the hot update reports its progress to (the loading page).
class UpdateView {
 public:
  virtual ~UpdateView() = default;
  /// Status line `left` + "   " + `size`, second line `right`, the bar moving towards `val` (0..1).
  virtual void ShowTips(const std::string& left, const std::string& right, const std::string& size, float val) = 0;
};

class ABUpdateMgr : public Singleton<ABUpdateMgr> {
 public:
  using Action = std::function<void()>;
  /// What a question to the player is about: the download size, or a failure to retry.
  enum class Ask { Download, Retry };
  /// Asks the player: kind, title, message, what OK does (Cancel quits the game).
  static inline host::PerEngine<
      std::function<void(Ask kind, const std::string& title, const std::string& message, Action ok)>>
      showWindow;

  /// Remote folder of this build's packs, with a trailing '/'.
  std::string webPath;
  bool canUpdate = false;
  /// The page the routines run on and progress goes to.
  host::Weak<host::Component> pageLoading;
  std::string versionName = "version.txt";
  std::string updateDataName = "UpdateData.json";
  /// Packs still to download, in order, without duplicates (by name).
  std::deque<ABConfig> needDownloadABNames;
  /// The local catalogue: what the device holds.
  std::map<std::string, ABConfig> oldConfigDic;
  std::string newVersion = "0.0.0";
  int32_t curIeCount = 0;
  int32_t maxIeCount = 10;
  /// Megabytes stored since the last catalogue checkpoint, and the checkpoint step.
  float curSaveSize = 0;
  float maxSaveCrcCount = 5;
  int32_t curDownCount = 0;
  int32_t downCount = 0;
  float curDownSize = 0;
  float downSize = 0;
  /// Seconds without a byte after which a transfer counts as failed (a stalled connection asks to retry). A transfer
  /// is never failed for being long.
  double stallSeconds = 30;
  /// The most bytes kept of an answer (more is a failed transfer, the retry path): the version text, a pack's
  /// ".manifest", the catalogue (a few hundred thousand entries fit).
  static constexpr uint64_t kMaxVersionBytes = 4096;
  static constexpr uint64_t kMaxManifestBytes = uint64_t(1) << 20;
  static constexpr uint64_t kMaxCatalogueBytes = uint64_t(64) << 20;
  /// The most bytes kept of a pack: its size in the catalogue (megabytes of 2^20 bytes) and a tenth more, plus
  /// 64 KiB, never more than a pack file may have (host::content::kMaxPackBytes).
  static uint64_t PackByteLimit(const ABConfig& entry);

  void Init() override {}
  /// The entry point: runs LoadPath(); if canUpdate, logs "检查更新!", remembers `pl` and runs StartCheck(action);
  /// otherwise runs `action` at once.
  void CheckUpdate(Action action, host::Component* pl);
  /// For the phone platforms sets canUpdate and webPath; for Win changes nothing.
  void LoadPath();
  /// Starts the version step on the loading page.
  void StartCheck(Action action);
  /// The version rule: true when the update check goes on (the local version is not newer than the remote one).
  /// Texts that do not hold three numbers compare as 0.0.0.
  static bool CheckUpdate(const std::string& curVer, const std::string& upVer);
  /// The first three numbers of a version text ("1.0.3", whitespace around it ignored), or nothing when it has
  /// fewer than three dot-separated whole numbers.
  static std::optional<std::vector<int>> ParseVersion(const std::string& text);
  /// Puts a pack on the download list unless one of its name is already there (constant time).
  void AddToLoadList(const ABConfig& aBConfig);
  /// Starts download routines while fewer than maxIeCount run, at most one per listed pack.
  void StartLoadAb(Action action);
  /// Replaces the local catalogue with oldConfigDic, all in the calling frame. False (logged) when the write failed.
  bool SaveCrc();
  /// The same without holding the frame up (a checkpoint of a large catalogue): a routine on the loading page waits
  /// for a write still under way, takes the entries as they are then and writes them on a thread of its own; `done`
  /// (when given) runs on the main thread with the outcome, a failure is logged. The update's own checkpoints skip
  /// one while another already waits to take its entries.
  void SaveCrcLater(std::function<void(bool)> done = {});
  /// Replaces the local version file with `ver` and logs "hotUpdate-->版本号更新:" with it.
  bool SaveVersion(const std::string& ver);
  void ShowTips(const std::string& title, const std::string& tips, const std::string& size, float val);
  void ShowWindow(Ask kind, const std::string& titile, const std::string& tips, Action ok);

  /// A catalogue text: the entries (keys paired with values, up to the shorter array), or nothing and `error` when
  /// it is not a catalogue. With `folder` (a catalogue from the server), an entry whose path does not stay inside it
  /// (or names the catalogue or the version file), whose path is not its name, or whose name was listed before,
  /// makes it bad.
  static std::optional<std::vector<ABConfig>> ParseCatalogue(const std::string& text, const std::string& folder,
                                                             std::string* error);
  /// The catalogue text of `entries` ({"keys": [...], "values": [...]}).
  static std::string CatalogueText(const std::vector<ABConfig>& entries);

  /// What the comparison of the remote catalogue with the device's found (computed off the main thread).
  struct Comparison {
    std::optional<std::vector<ABConfig>> remote;
    std::string error;  // why `remote` is absent
    /// The local catalogue, without the entries it may not claim.
    std::map<std::string, ABConfig> local;
    std::string localError;  // why the local catalogue was not read ("" when it was, or there was none)
    size_t dropped = 0;      // local entries dropped: a file not there, or a path that is not the name
    std::deque<ABConfig> toFetch;
    std::unordered_set<std::string> listed;  // the names on toFetch
    double megabytes = 0;
  };
  /// Parses `remoteText`, reads the local catalogue `localCatalogue` and lists what to fetch: every remote entry the
  /// local one lacks or lists with another crc. Entries are checked against the files under `folder`.
  static Comparison Compare(const std::string& remoteText, const std::string& folder,
                            const std::string& localCatalogue);
  /// Why the packs in `folder` do not make a loadable install of version `version` ("" when they do): the manifest
  /// pack `version` must load and it and every pack it lists must be in `recorded` (names of the local catalogue)
  /// and be files there. `culprit`: the pack at fault.
  static std::string InstallProblem(const std::string& folder, const std::string& version,
                                    const std::vector<std::string>& recorded, std::string* culprit = nullptr);

  /// True from CheckUpdate until the update ends (the boot's callback runs).
  bool running() const { return m_running; }
  /// How many failed packs wait for the player's OK on the retry box.
  size_t failedWaiting() const { return m_failed.size(); }

  static void ResetForTests() { instance->reset(); }

 private:
  host::Routine VersionStep(Action action);
  host::Routine CatalogueStep(Action action);
  host::Routine Download(Action action);
  host::Routine WriteCatalogue(std::function<void(bool)> done);
  /// Checks the install (InstallProblem, off the main thread), then writes the catalogue and the version and ends;
  /// a failed check asks with the catalogue retry box.
  host::Routine Complete(Action action, bool saveCatalogue);
  void DownloadDone(Action action);
  void DownloadFailed(const ABConfig& entry, Action action);
  void Finish(Action action);
  bool StoreLocally(const ABConfig& entry, const std::string& pack, const std::string& manifest, std::string* error);
  host::Component* host() const;
  std::string localPath(const std::string& rel) const;

  bool m_running = false;
  /// The names on needDownloadABNames.
  std::unordered_set<std::string> m_listed;
  /// The catalogue write under way (its error text, "" when it succeeded), and whether a write waits for it.
  std::shared_future<std::string> m_saving;
  bool m_saveQueued = false;
  /// Whether the last catalogue write of WriteCatalogue succeeded.
  bool m_savedOk = false;
  /// Packs whose download failed and wait for the player's OK; one box stands for all of them.
  std::vector<ABConfig> m_failed;
};
