// inkway-pack CONTENT_DIR OUT_DIR [--plat P] [--content-version V] [--game-key K] [--add DIR]...
// Builds the built-in resources (OUT_DIR/resources) and the object-storage tree (OUT_DIR/cdn) from content/.
#include <iostream>

#include "host/core/command_line.h"
#include "tools/pack/builder.h"

int main(int argc, char** argv) {
  CLI::App app{"inkway-pack: builds Inkway's content packs, built-in resources and object-storage tree"};
  app.set_version_flag("--version", "inkway-pack " INKWAY_VERSION, "Print the program's version and exit");
  inkway::pack::BuildOptions o;
  bool quiet = false;
  app.add_option("CONTENT_DIR", o.contentDir, "The content folder (content/)")->required();
  app.add_option("OUT_DIR", o.outDir, "Where resources/ and cdn/ are written")->required();
  app.add_option("--plat", o.plat, "Platform: Win, IOS, Android or douyin (default: build/GameConfig.json)");
  app.add_option("--content-version", o.version,
                 "The content version V the packs are built as (default: build/GameConfig.json)")
      ->option_text("V");
  app.add_option("--game-key", o.gameKey, "The 7-character game key (default: build/GameConfig.json)");
  app.add_option(
      "--add", o.extraDirs,
      "Another folder laid out like CONTENT_DIR (generated content); DIR=PREFIX puts its files under PREFIX/");
  app.add_flag("--quiet", quiet, "Print only errors and warnings");
  if (auto code = host::program::parse(app, "inkway-pack", argc, argv)) return *code;

  inkway::pack::BuildReport report;
  const bool ok = inkway::pack::build(o, report);
  for (auto& w : report.warnings) std::cerr << "inkway-pack: warning: " << w << "\n";
  for (auto& e : report.errors) std::cerr << "inkway-pack: error: " << e << "\n";
  if (!ok) {
    if (report.written == 0)
      std::cerr << "inkway-pack: nothing written; " << o.outDir << " keeps its previous build\n";
    else
      std::cerr << "inkway-pack: stopped part-way and could not put " << report.unwritten
                << " files of the previous build back (" << report.firstUnwritten << " among them); " << o.outDir
                << " now holds part of this build and part of the last: build again once the error is fixed\n";
    return host::program::kFailure;
  }
  if (!quiet)
    std::cout << "inkway-pack: " << report.packs << " packs, " << report.resources << " built-in resources, "
              << report.tables << " tables; " << report.written << " files written, " << report.removed << " removed\n";
  return 0;
}
