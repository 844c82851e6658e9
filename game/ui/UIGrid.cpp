#include "game/ui/UIGrid.h"

#include <string>
#include <vector>

#include "host/content/template.h"
#include "host/core/log.h"
#include "host/core/node.h"

void UIGrid::SetCount(int count) {
  host::Node* self = node();
  if (count > 0 && static_cast<int>(self->childCount()) < count) {
    if (auto item = host::content::findLoadedTemplate(source)) {
      while (static_cast<int>(self->childCount()) < count) {
        host::Node* made = item->instantiate(self);
        made->setName(std::to_string(self->childCount() - 1));
        made->setLocalScale(host::Vec3(1));
      }
    } else {
      host::logError("UIGrid on \"" + self->name() + "\": the item template \"" + source +
                     "\" is not loaded; include it in the page's template so its pack loads with the page");
    }
  }
  for (size_t i = 0; i < self->childCount(); ++i) self->child(i)->setActive(static_cast<int>(i) < count);
  Refersh();
}

void UIGrid::Refersh() {
  if (!refershItemFun) return;
  // The callback may change the tree: walk the shown children as they were when the refresh began.
  std::vector<host::Weak<host::Node>> shown;
  for (const auto& child : node()->children())
    if (child->activeSelf()) shown.emplace_back(child.get());
  int index = 0;
  for (auto& w : shown)
    if (host::Node* item = w.get()) refershItemFun(item, index++);
}
