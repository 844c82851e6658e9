#include "game/ui/PageAction.h"

#include "host/core/log.h"
#include "host/core/node.h"
#include "host/ui/controls.h"

void PageAction::onCreated() {
  auto* button = node()->getComponent<host::ui::Button>();
  if (!button) {
    host::logError("PageAction on \"" + node()->name() + "\": the node has no Button to bind \"" + action + "\" to");
    return;
  }
  if (PageBase* p = page.get(); !p || !p->HasAction(action)) {
    host::logError("PageAction on \"" + node()->name() + "\": " +
                   (p ? "the page " + p->className() + " has no action \"" + action + "\"" : std::string("no page")));
    return;
  }
  host::Weak<PageAction> self(this);
  button->onClick.add([self] {
    if (PageAction* a = self.get()) a->Run();
  });
}

void PageAction::Run() {
  if (PageBase* p = page.get()) p->RunAction(action);
}
