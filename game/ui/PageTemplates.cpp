#include "game/ui/PageTemplates.h"

#include "host/core/node.h"

void LoadPageTemplate(const std::string& path, std::function<void(host::Node*)> done, host::Node* parent) {
  (void)path;
  (void)parent;
  if (done) done(nullptr);
}
