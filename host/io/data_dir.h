#pragma once
// The app data directory: the one folder the game writes to (preferences, the player's save, downloaded packs).
//
//   host::io::setDataDir(options.dataDir);           // from --data-dir DIR, before anything reads it
//   std::string save = host::io::dataDir() + "/playerData.json";
//
// Without a setting it is $XDG_DATA_HOME/inkway, or ~/.local/share/inkway when XDG_DATA_HOME is unset or not an
// absolute path. The folder (and its parents) is created the first time dataDir() is asked for it.

#include <optional>
#include <string>

namespace host::io {

/// Chooses the app data directory ("" goes back to the default). Later dataDir() calls create and return it.
void setDataDir(std::string dir);

/// The app data directory, without a trailing slash; created on first use. When it cannot be created the error is
/// logged once and the path is still returned (writes into it then fail and say so).
const std::string& dataDir();

/// True when the data directory exists (it is created now if need be) and a file can be written in it; otherwise
/// false with the reason in `error`. A run checks it before it starts, so an unusable --data-dir is refused at once
/// instead of leaving a game that can neither save nor install its packs.
bool dataDirUsable(std::string* error = nullptr);

/// The default data directory for the current environment ($XDG_DATA_HOME/inkway or ~/.local/share/inkway).
std::string defaultDataDir();

/// `folder` + "/" + `relative`, or nothing when `relative` is absolute or would leave `folder` (a ".." part that
/// climbs above it). For paths that come from outside (a catalogue, a server answer).
std::optional<std::string> pathInside(const std::string& folder, const std::string& relative);

}  // namespace host::io
