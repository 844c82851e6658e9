#include "game/ui/MessageBoxProbe.h"

#include "game/ui/MainGuiMgr.h"
#include "host/core/log.h"

void MessageBoxProbe::start() {
  MainGuiMgr* mgr = pages.get();
  if (!mgr) {
    host::logError("MessageBoxProbe: no page manager to open the message box with");
    return;
  }
  if (MainGuiMgr::Find() != mgr) mgr->Init();
  mgr->OpenUI(UIType::PageWanted, {},
              {title, message, CallBack([] { host::logInfo("message box: OK"); }),
               CallBack([] { host::logInfo("message box: Cancel"); })});
}
