#include "game/ui/PageProbe.h"

#include "game/flow/PlayerDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/TipView.h"
#include "host/core/log.h"

void PageProbe::start() {
  MainGuiMgr* mgr = pages.get();
  if (!mgr) {
    host::logError("PageProbe: no page manager given");
    return;
  }
  if (MainGuiMgr::Find() != mgr) mgr->Init();
  // As at boot: the player's record is read before the first page opens, so closing a page saves it.
  if (!PlayerDataMgr::Instance()->playerData) PlayerDataMgr::Instance()->Init();
  if (!title.empty() || !message.empty())
    mgr->OpenUI(UIType::PageWanted, {},
                {title, message, CallBack([] { host::logInfo("message box: OK"); }),
                 CallBack([] { host::logInfo("message box: Cancel"); })});
  if (!tip.empty()) {
    if (TipView* tips = mgr->tipView.get())
      tips->ShowTips(tip, tipType, tipY);
    else
      host::logError("PageProbe: the page manager has no tips widget");
  }
}
