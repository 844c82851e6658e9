#include "game/ui/PageTemplates.h"

#include <memory>

#include "game/resources/LoadMgr.h"
#include "host/content/library.h"
#include "host/content/template.h"
#include "host/core/node.h"

void LoadPageTemplate(const std::string& path, std::function<void(host::Node*)> done, host::Node* parent) {
  // Pages the build carries (the message box, the boot's own pages) are there before any pack is on the device and
  // stay available when the cache has evicted them; every other page comes from its content pack.
  if (auto builtin = host::content::resources().findTemplate(path)) {
    if (done) done(parent ? builtin->instantiate(parent) : nullptr);
    return;
  }
  host::Weak<host::Node> weakParent(parent);
  LoadMgr::Instance()->LoadAsset(path, [weakParent, done = std::move(done)](LoadMgr::AssetRef asset) {
    auto page = std::dynamic_pointer_cast<host::content::Template>(asset);
    host::Node* p = weakParent.get();
    if (done) done(page && p && !p->destroyRequested() ? page->instantiate(p) : nullptr);
  });
}
