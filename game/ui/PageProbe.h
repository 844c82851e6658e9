#pragma once
// A developer's look at the pages without the rest of the game: when its scene starts, it registers the page manager
// it is given, reads the player's record (as the boot does), opens the message box PageWanted with its title and
// message (when either is set) and shows its tip (when set). The box's OK and Cancel callbacks log "message box: OK"
// and "message box: Cancel". The end-to-end run of the message box starts from a scene holding the page manager's
// node and this component:
//
//   {"name": "Probe", "components": [{"type": "PageProbe", "pages": "GameEnter/UIRoot",
//                                     "title": "提示", "message": "网络问题,请检查网络!", "tip": "广告获取失败"}]}

#include <string>

#include "host/core/component.h"
#include "host/core/object.h"

class MainGuiMgr;

class PageProbe : public host::Component {
 public:
  host::Weak<MainGuiMgr> pages;
  std::string title;
  std::string message;
  /// A tip shown at start, of `tipType` (1 error, 2 log, 3 wanted), from height `tipY`.
  std::string tip;
  int tipType = 1;
  float tipY = 0;

  void start() override;
};
