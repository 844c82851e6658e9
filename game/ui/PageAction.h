#pragma once
// Binds a button of a page template to one of the page's actions by name, so that templates can wire controls
// that the page's own code leaves unbound:
//
//   {"name": "m_cancel", "components": [{"type": "Button"}, {"type": "PageAction", "page": ".", "action": "Cancel"}]}
//
// `page` is the path of the page's root inside the template ("." when the page is the template's root). Pages
// offer their actions with PageBase::AddAction.

#include <string>

#include "game/ui/PageBase.h"
#include "host/core/component.h"
#include "host/core/object.h"

class PageAction : public host::Component {
 public:
  /// The page whose action the button runs.
  host::Weak<PageBase> page;
  /// The action's name ("Cancel").
  std::string action;

  /// Runs the action now (what a click does).
  void Run();

  void onCreated() override;
};
