#pragma once
// The configuration tables: which tables exist, where they come from, and loading them once at boot.
//
//   ConfigMgr::Instance()->Init();                       // paths and the table list (the first Instance runs it too)
//   ConfigMgr::Instance()->LoadConfig([] { ...tables are in... });
//
// On the Win platform a table is the built-in text asset "Json/<name>". Every other platform fetches
// <configTable with {0} gameKey, {1} the lower-case platform, {2} the version><name>.json over HTTP. At most
// maxCol tables load at once. A failed download (network error or HTTP error status) logs "网络请求失败:" with the
// error and the URL and asks the player through `askRetry` ("提示", "网络问题,请检查网络!"; the game wires it to
// the message box PageWanted): OK queues the table again, Cancel quits the game; until the player chooses, the
// loader keeps its slot. With nothing wired the failure is logged and the boot waits there. Each loaded document goes
// to its owner's reader. Loaders are routines on the game flow controller (GameMgr, through ResourceHost::routines),
// which lives for the process; the build settings are ResourceHost::config.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "game/resources/ConfigTableData.h"
#include "host/core/routine.h"
#include "host/core/context.h"

class ConfigMgr : public Singleton<ConfigMgr> {
 public:
  using Action = std::function<void()>;
  using TableRef = std::shared_ptr<ConfigTableData>;

  using Choice = std::function<void()>;
  /// Asks the player whether to try a failed table again: title, message, what OK does, what Cancel does.
  /// Wired by the game (game/app) to the message box; the resource managers know no pages.
  static inline host::PerEngine<
      std::function<void(const std::string& title, const std::string& message, Choice ok, Choice cancel)>>
      askRetry;

  /// The most bytes kept of a table fetched from object storage (the constants table is under 1 KiB): a longer
  /// answer, or one that never ends, is a failed load (the retry box).
  static constexpr uint64_t kMaxTableBytes = uint64_t(1) << 20;

  /// Path pattern of tables stored in the build.
  static inline const std::string jsonPath = "Json/{0}";
  /// The pattern in use; {0} is the table name.
  static inline host::PerEngine<std::string> configPlatPath;
  /// Set by the first LoadConfig.
  static inline host::PerEngine<bool> isLoad = false;

  bool isInit = false;
  /// Every table, in loading order.
  std::vector<TableRef> configTableDatas;
  /// Tables still to load.
  std::deque<TableRef> curConfigTableDatas;
  /// Loaders running now.
  int curCol = 0;
  /// The most loaders at once.
  int maxCol = 10;

  /// First call: computes the path pattern and lists the tables; later calls do nothing.
  void Init() override;
  /// Computes configPlatPath from the build settings and logs "配置路径:" with it.
  void SetConfigPath();
  /// Appends the table list (constant).
  void ConfigMap();
  /// First call: loads every table and then runs `action`. Later calls run `action` at once.
  void LoadConfig(Action action);
  /// Starts loaders for queued tables while fewer than maxCol run.
  void ToLoadConfig(Action action);
  /// Parses `text` into table.data and hands it to the table's reader. Text that is not JSON is logged and read as
  /// an empty table, so the owner keeps its own defaults.
  void SerConfig(ConfigTableData& table, const std::string& text);

  /// The URL (or built-in path) of a table.
  std::string TablePath(const std::string& tName) const;

  /// Forgets a finished load so a test can load again in the same process (the game loads once).
  static void ResetForTests();

 private:
  host::Routine Loader(Action action);
  void LoaderDone(Action action);
  void AskRetry(TableRef table, Action action, const std::string& error, const std::string& url);
};
