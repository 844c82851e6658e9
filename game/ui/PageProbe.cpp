#include "game/ui/MessageBoxProbe.h"

#include "game/flow/PlayerDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "host/core/log.h"

void MessageBoxProbe::start() {
  MainGuiMgr* mgr = pages.get();
  if (!mgr) {
    host::logError("MessageBoxProbe: no page manager to open the message box with");
    return;
  }
  if (MainGuiMgr::Find() != mgr) mgr->Init();
  // As at boot: the player's record is read before the first page opens, so closing the box saves it.
  if (!PlayerDataMgr::Instance()->playerData) PlayerDataMgr::Instance()->Init();
  mgr->OpenUI(UIType::PageWanted, {},
              {title, message, CallBack([] { host::logInfo("message box: OK"); }),
               CallBack([] { host::logInfo("message box: Cancel"); })});
}
