#pragma once
// The pack builder: turns content/ into the built-in resources and the object-storage tree.
//
// Input (a content folder, plus any number of extra folders with the same layout for generated files such as
// rendered sounds):
//   build/<Name>.json         build settings -> built-in text resources "build/<Name>" (GameConfig, ProjectSettings)
//   resources/<path>.<ext>    built-in resources "<path>" (the boot scene "Scenes/GameStart", "Main_Settings" ...)
//   tables/<name>.json        configuration tables -> gmvrt_kiln/<key>_<plat>_<version>/<name>.json, and built in
//                             as the text resource "Json/<name>"
//   anything else             one content pack per file, asset path = the file's path without its kind suffix
//                             ("UI/PageGame.template.json" -> "UI/PageGame" -> ui/pagegame.ab)
//   .packignore               (top level only) patterns of paths the builder leaves alone, one a line
// The file's suffix chooses its kind and compiler (see compilers.cpp).
//
// Output under OUT_DIR:
//   resources/<pack name>                                 built-in resources, pack files
//   cdn/gmvrt_kiln/<key>/Fire/<platform folder>/<version>/ version.txt, UpdateData.json, every pack and its
//                                                         .manifest, the manifest pack <version> and its .manifest
//   cdn/gmvrt_kiln/<key>_<plat>_<version>/<table>.json    configuration tables
// Identical input gives byte-identical output; unchanged files are not rewritten; files of an earlier build that the
// content no longer has are removed from these trees (other files under resources/, such as fonts, are left alone).

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/content/asset.h"

namespace inkway::pack {

struct BuildOptions {
  std::string contentDir;
  /// "DIR", or "DIR=PREFIX" for files that belong under content/PREFIX/ ("build/Sound=Sound").
  std::vector<std::string> extraDirs;
  std::string outDir;
  /// Empty: from build/GameConfig.json.
  std::string plat;     // "Win", "IOS", "Android" or "douyin"
  std::string version;  // "1.0.1"
  std::string gameKey;  // 7 characters
};

struct BuildReport {
  int packs = 0;
  int resources = 0;
  int tables = 0;
  int written = 0;  // files whose bytes changed
  int removed = 0;
  /// When replacing the old files failed part-way and putting the old ones back failed too (the build is otherwise
  /// undone, and `written` is 0): how many files of the previous build are not back, and one of them, relative to
  /// OUT_DIR.
  int unwritten = 0;
  std::string firstUnwritten;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

/// One compiled source file.
struct Compiled {
  host::content::AssetKind kind = host::content::AssetKind::Binary;
  std::string payload;
  std::vector<std::string> includes;  // asset paths of other assets this one needs (pack dependencies)
};

/// A compiler for files whose name ends in `suffix` (".template.json", ".wav" ...). Returns false with `error` for a
/// bad file.
struct Compiler {
  std::string suffix;
  host::content::AssetKind kind;
  std::function<bool(const std::string& bytes, Compiled& out, std::string& error)> compile;
};

/// The compilers, longest suffix first.
const std::vector<Compiler>& compilers();

/// Builds everything; returns false when any error was found. Errors in the content are all found before anything
/// is written, so OUT_DIR stays as it was. Changed files are written beside their places first and replace the old
/// ones only once all are written: a write that fails (a full disk, something in the way) leaves OUT_DIR as it was
/// (report.written 0) and no temporary file behind. Only a replacement failing part-way (renames in one folder
/// rarely fail) leaves a mix: report.written replaced, report.unwritten not, from report.firstUnwritten on. OUT_DIR,
/// or a folder in it that the build writes, being a link is an error: the builder never writes through links.
bool build(const BuildOptions& options, BuildReport& report);

}  // namespace inkway::pack
