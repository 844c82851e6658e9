#pragma once
// The build settings record. The build carries one, the built-in resource "build/GameConfig" (written from
// content/build/GameConfig.json by the pack builder); the game reads it once at boot and never changes it.
//
//   GameConfig cfg = GameConfig::LoadBuilt();       // the build's record, with the object-storage endpoint applied
//
// The object-storage endpoint is a setting: `--cdn URL` (GameConfig::SetEndpoint) wins over the record's "cdn"
// member, and without either it is the file:// URL of the cdn/ tree that the pack builder wrote beside the
// executable, so the game plays offline. configTable and bundleTable are the endpoint followed by their patterns
// unless the record spells them out.

#include <optional>
#include <string>
#include <string_view>

#include "game/resources/Plat.h"
#include "game/resources/SceneType.h"

class GameConfig {
 public:
  /// The build's content version: names the local and remote pack folders, the manifest pack and the table folder.
  std::string version = "1.0.1";
  /// Base URL of the remote configuration tables: {0} gameKey, {1} lower-case Plat name, {2} version.
  std::string configTable;
  /// The game's key in the remote paths of tables and packs.
  std::string gameKey = "inkwayg";
  Plat plat = Plat::Win;
  /// Base URL of the remote packs: {0} gameKey, {1} platform folder, {2} version.
  std::string bundleTable;
  SceneType menuScene = SceneType::GameScene;
  /// Packs are read from the downloaded content; LoadMgr refuses every request while it is off.
  bool useHotPath = false;
  /// Switches the host's log output at boot.
  bool enableDebug = true;
  /// The telemetry log server: scheme, host and port ("https://log.example.com"); "" (the default) turns telemetry
  /// off. `inkway --log-server URL` wins over it.
  std::string logServer;

  /// A record with the defaults, its URLs under the current endpoint.
  GameConfig();

  /// Reads a record from JSON text (members named as the fields; plat and menuScene by name or number; an optional
  /// "cdn" endpoint). Members that are missing keep their defaults. Nothing (and `error`) when the text is not a
  /// JSON object or a member has the wrong type.
  static std::optional<GameConfig> FromJson(std::string_view text, std::string* error = nullptr);
  /// The build's record (the built-in resource "build/GameConfig"); the defaults, logged, when it is missing or bad.
  static GameConfig LoadBuilt();

  /// The object-storage endpoint's base URL, ending in '/'.
  static std::string Endpoint();
  /// Overrides the endpoint for records made from now on ("" goes back to the default): the run's --cdn
  /// (RunOptions::cdn). `inkway --plat NAME` (RunOptions::plat) is what the pages show as (GameMgr's gameConfig.plat);
  /// content still loads as the record's platform, so the same packs play.
  static void SetEndpoint(std::string baseUrl);
  /// The file:// URL of <runtime dir>/cdn/.
  static std::string DefaultEndpoint();
  /// The file:// URL of a local path (bytes other than letters, digits and "/-_.~" percent-encoded).
  static std::string FileUrl(const std::string& path);


  /// Points configTable and bundleTable at `baseUrl` (their standard patterns).
  void UseEndpoint(const std::string& baseUrl);
};
