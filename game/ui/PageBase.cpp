#include "game/ui/PageBase.h"

#include "host/core/node.h"

void PageBase::SetPageOpenCallBack(CallBack callback) { openFun = std::move(callback); }

void PageBase::PageOpenTweenOver(const PageParams& params) {
  (void)params;
  if (openFun) openFun();
}

void PageBase::DelayOpen(CallBack callback) {
  if (callback) callback();
}

void PageBase::DelayClose(CallBack callback) {
  if (callback) callback();
}

void PageBase::PageOpen(const PageParams& params) {
  (void)params;
  node()->setActive(true);
  isOpen = true;
  if (!isAddListener) {
    AddListenner();
    isAddListener = true;
  }
  ++openTimes;
}

void PageBase::PagePreload(CallBack callback) {
  if (callback) callback();
}

void PageBase::PageClose() {
  isOpen = false;
  node()->setActive(false);
  if (isAddListener) {
    RemoveListenner();
    isAddListener = false;
  }
}

void PageBase::PageDes() {
  if (isAddListener) {
    RemoveListenner();
    isAddListener = false;
  }
  node()->destroy();
}

bool PageBase::RunAction(const std::string& name) {
  auto it = m_actions.find(name);
  if (it == m_actions.end()) return false;
  const CallBack fn = it->second;  // the action may change the page's actions
  if (fn) fn();
  return true;
}
