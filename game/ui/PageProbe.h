#pragma once
// A developer's look at the message box: when its scene starts, it registers the page manager it is given, reads the
// player's record (as the boot does) and opens PageWanted with its title and message. Its OK and Cancel callbacks log "message box: OK" and "message box: Cancel".
// The end-to-end run of the message box starts from a scene holding the page manager's node and this component:
//
//   {"name": "Probe", "components": [{"type": "MessageBoxProbe", "pages": "GameEnter/UIRoot",
//                                     "title": "提示", "message": "网络问题,请检查网络!"}]}

#include <string>

#include "host/core/component.h"
#include "host/core/object.h"

class MainGuiMgr;

class MessageBoxProbe : public host::Component {
 public:
  host::Weak<MainGuiMgr> pages;
  std::string title;
  std::string message;

  void start() override;
};
