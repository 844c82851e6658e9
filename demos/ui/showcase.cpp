#include "demos/ui/showcase.h"

#include <filesystem>

#include "host/content/library.h"
#include "host/content/naming.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/ui/canvas.h"
#include "host/ui/schemas.h"

namespace host::ui {

Node* openShowcase() {
  namespace fs = std::filesystem;
  registerSchemas();
  const std::string packName = content::packNameFor("ui/Showcase");
  const fs::path cdn = fs::path(content::runtimeDir()) / "cdn";
  std::error_code ec;
  fs::path folder;  // the version folder holding ui/showcase.ab
  for (auto it = fs::recursive_directory_iterator(cdn, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().filename() == fs::path(packName).filename() && it->path().parent_path().filename() == "ui") {
      folder = it->path().parent_path().parent_path();
      break;
    }
  if (folder.empty()) {
    logError("The showcase pack " + packName + " is not in " + cdn.string() + ": build the content (inkway_content)");
    return nullptr;
  }
  // The showcase and the row template it includes.
  for (const char* asset : {"ui/ShowcaseRow", "ui/Showcase"}) {
    const std::string name = content::packNameFor(asset);
    if (content::packLibrary().find(name)) continue;
    std::string error;
    auto pack = content::readPack((folder / name).string(), &error);
    if (!pack) {
      logError("The showcase pack " + name + " does not load: " + error);
      return nullptr;
    }
    content::packLibrary().add(name, pack);
  }
  auto page = content::packLibrary().findTemplate("ui/Showcase");
  if (!page) {
    logError("The showcase template does not load (see the messages above)");
    return nullptr;
  }
  Node* canvas = engine().createNode("ShowcaseCanvas");
  canvas->addComponent<Canvas>();
  return page->instantiate(canvas);
}

}  // namespace host::ui
