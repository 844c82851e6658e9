#pragma once
// Whole-file reads and atomic writes.
//
// writeFile never leaves a half-written file behind: the bytes go to a temporary file in the same folder, which is
// flushed to disk, renamed over the target and followed by a sync of the folder. A crash at any moment leaves
// either the old file whole or the new one whole. The temporary files are named "<name>.tmp-<pid>-<n>"; a crash
// may leave one behind, and the next successful write of the same file removes stale ones.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::io {

/// The most bytes a whole-file read takes when its reader names no limit of its own (a pack, a font).
inline constexpr uint64_t kDefaultReadLimit = uint64_t(64) << 20;

/// The whole file as bytes, or nothing when it does not exist or cannot be read (`error`, when given, says why).
/// Only a regular file is read (a link is followed to one): a device, a pipe or a socket is refused without
/// waiting on it, and so is a file of more than `maxBytes` bytes, however it grows while it is read.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                    uint64_t maxBytes = kDefaultReadLimit);

/// Whether `path` is a file readFile would take whole under `maxBytes`: "" when it is, else why not (for a
/// command line's usage error before anything runs; readFile checks again when it reads).
std::string checkReadableFile(const std::string& path, uint64_t maxBytes);

/// Replaces `path` atomically with `bytes` (see the top of this file). The folder must exist.
/// Returns false and fills `error` (when given) with the reason on failure; the old file is then untouched.
bool writeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

/// True when `path` names an existing regular file.
bool fileExists(const std::string& path);

/// True when `path` names an existing folder.
bool folderExists(const std::string& path);

/// Deletes a file. Deleting a file that is not there succeeds.
bool deleteFile(const std::string& path, std::string* error = nullptr);

/// Renames a file within one file system, replacing `to` (used to keep a damaged file aside).
bool renameFile(const std::string& from, const std::string& to, std::string* error = nullptr);

/// Creates a folder and its missing parents. Succeeds when it already exists.
bool createFolders(const std::string& path, std::string* error = nullptr);

/// Size of a file in bytes, or nothing when it is not there.
std::optional<uint64_t> fileSize(const std::string& path);

}  // namespace host::io
