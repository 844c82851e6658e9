#include "game/ui/MainGuiMgr.h"

#include <algorithm>
#include <memory>

#include "game/flow/PlayerDataMgr.h"
#include "game/ui/PageTemplates.h"
#include "host/core/log.h"
#include "host/ui/rect.h"

namespace {
// Every page closing writes the player's record (nothing before the record has been read at boot).
void SavePlayerRecord() { PlayerDataMgr::Instance()->Save(); }
}  // namespace

MainGuiMgr* MainGuiMgr::Ins() {
  MainGuiMgr* ins = _ins.get();
  if (!ins) host::logError("界面控制类不存在!");
  return ins;
}

void MainGuiMgr::Init() {
  _ins = host::Weak<MainGuiMgr>(this);
  host::logInfo("MainGuiMgr init");
}

void MainGuiMgr::onDestroyed() {
  if (_ins.get() == this) _ins->reset();
}

std::string MainGuiMgr::TemplatePath(UIType type) const {
  std::string path = uiPath;
  const std::string name = ToString(type);
  for (size_t at = path.find("{0}"); at != std::string::npos; at = path.find("{0}", at + name.size()))
    path.replace(at, 3, name);
  return path;
}

// ---- opening ----------------------------------------------------------------------------------------------------

void MainGuiMgr::OpenUI(UIType type, CallBack callback, PageParams params) {
  const bool inTransition = HasInOpen(type);
  AddInOpen(type, std::move(callback));
  if (inTransition) {
    host::logInfo("界面正在创建:" + ToString(type));
    return;
  }
  if (PageBase* page = GetPageByName(type)) {
    OpenCreated(type, page, std::move(params));
    return;
  }
  host::Weak<MainGuiMgr> self(this);
  CreateUI(type, [self, type, params = std::move(params)](host::Node* node) mutable {
    if (MainGuiMgr* mgr = self.get()) mgr->ContinueOpen(type, node, std::move(params));
  });
}

void MainGuiMgr::ContinueOpen(UIType type, host::Node* node, PageParams params) {
  if (!node) {
    host::logError("界面加载失败:" + TemplatePath(type));
    AbandonOpening(type);
    return;
  }
  PageBase* page = node->getComponent<PageBase>();
  if (!page) {
    host::logError("未添加界面脚本:" + ToString(type));
    node->setActive(false);  // kept under its name, so a later opening reports the same without loading again
    AbandonOpening(type);
    return;
  }
  node->setActive(false);
  page->pageName = type;
  ChangePage(true, page);
  page->PageInit();
  host::Weak<MainGuiMgr> self(this);
  host::Weak<PageBase> weakPage(page);
  page->PagePreload([self, weakPage, type, params = std::move(params)]() mutable {
    MainGuiMgr* mgr = self.get();
    PageBase* p = weakPage.get();
    if (!mgr) return;
    if (!p) {
      mgr->AbandonOpening(type);
      return;
    }
    mgr->OpenCreated(type, p, std::move(params));
  });
}

void MainGuiMgr::AbandonOpening(UIType type) {
  // The opening cannot go on: its queued callbacks are dropped (the page never opened) and the mask comes down.
  inOpenPageArray.erase(type);
  ShowMask();
}

void MainGuiMgr::OpenCreated(UIType type, PageBase* page, PageParams params) {
  if (PageBase* top = GetEndActivePage()) top->HightPageOpen(type);
  ChangeActivePage(true, page);
  OffectPageDepth();

  host::Weak<MainGuiMgr> self(this);
  auto finished = std::make_shared<bool>(false);
  page->SetPageOpenCallBack([self, type, finished] {
    if (*finished) return;  // one finish per opening, however often a page calls it
    *finished = true;
    if (MainGuiMgr* mgr = self.get()) {
      mgr->RemoveInOpen(type);
      mgr->OffectPageCount();
    }
  });
  page->PageOpen(params);
  ShowPopUp(page, {});

  host::Weak<PageBase> weakPage(page);
  page->DelayOpen([weakPage, params = std::move(params)] {
    if (PageBase* p = weakPage.get()) p->PageOpenTweenOver(params);
  });
}

// ---- closing ----------------------------------------------------------------------------------------------------

void MainGuiMgr::CloseUI(UIType type) {
  if (HasInOpen(type)) return;
  PageBase* page = GetPageByName(type);
  if (!page) {
    host::logError("界面不存在!");
    return;
  }
  if (!page->isOpen) return;

  SavePlayerRecord();
  ChangeActivePage(false, page);
  AddInOpen(type, {});
  host::Weak<MainGuiMgr> self(this);
  host::Weak<PageBase> weakPage(page);
  page->DelayClose([self, type, weakPage] {
    if (MainGuiMgr* mgr = self.get()) mgr->FinishClose(type, weakPage);
  });
}

void MainGuiMgr::FinishClose(UIType type, host::Weak<PageBase> weakPage) {
  PageBase* page = weakPage.get();
  if (page && !page->isPartPage) {
    if (PageBase* top = GetEndActivePage()) {
      top->HightPageClose(type);
      ShowPopUp(top, {});
    }
  }
  if (page) page->PageClose();
  OffectPageDepth();
  RemoveInOpen(type);
}

void MainGuiMgr::CloseAllPage() {
  const auto open = activePages;
  for (const auto& page : open)
    if (PageBase* p = page.get()) CloseUI(p->pageName);
}

void MainGuiMgr::CloseAllPage(const std::vector<UIType>& keep) {
  const auto open = activePages;
  for (const auto& page : open) {
    PageBase* p = page.get();
    if (p && std::find(keep.begin(), keep.end(), p->pageName) == keep.end()) CloseUI(p->pageName);
  }
}

// ---- lookups ----------------------------------------------------------------------------------------------------

bool MainGuiMgr::PageIsOpen(UIType type) const {
  PageBase* page = GetPageByName(type);
  return page && page->isOpen;
}

PageBase* MainGuiMgr::GetPageByName(UIType type) const {
  auto it = allPages.find(type);
  return it == allPages.end() ? nullptr : it->second.get();
}

PageBase* MainGuiMgr::GetEndActivePage() const {
  for (auto it = activePages.rbegin(); it != activePages.rend(); ++it)
    if (PageBase* p = it->get(); p && !p->isPartPage) return p;
  return nullptr;
}

void MainGuiMgr::ChangeActivePage(bool isAdd, PageBase* page) {
  if (!page) {
    host::logError("界面类型不存在!");
    return;
  }
  // Entries of pages destroyed behind the manager's back go too.
  std::erase_if(activePages, [page](const host::Weak<PageBase>& p) { return !p || p.get() == page; });
  if (isAdd) activePages.emplace_back(page);
}

void MainGuiMgr::ChangePage(bool isAdd, PageBase* page) {
  if (!page) return;
  if (isAdd) {
    if (!GetPageByName(page->pageName)) allPages[page->pageName] = host::Weak<PageBase>(page);
  } else if (auto it = allPages.find(page->pageName); it != allPages.end() && it->second.get() == page) {
    allPages.erase(it);
  }
}

// ---- creating ---------------------------------------------------------------------------------------------------

void MainGuiMgr::CreateUI(UIType type, std::function<void(host::Node*)> callback) {
  const std::string name = ToString(type);
  auto fit = [name](host::Node* node) {
    node->setLocalScale(host::Vec3(1));
    host::ui::Rect& rect = host::ui::rectOf(*node);
    rect.setAnchoredPosition(host::Vec2(0));
    rect.setOffsetMin(host::Vec2(0));
    rect.setOffsetMax(host::Vec2(0));
    node->setName(name);
  };
  for (const auto& child : node()->children()) {
    if (child->name() == name && !child->destroyRequested()) {
      fit(child.get());
      if (callback) callback(child.get());
      return;
    }
  }
  host::Weak<host::Node> parent(node());
  LoadPageTemplate(
      TemplatePath(type),
      [parent, fit, callback = std::move(callback)](host::Node* instance) {
        if (instance) fit(instance);
        if (callback) callback(parent ? instance : nullptr);
      },
      node());
}

// ---- top bar, drawing order, cache ------------------------------------------------------------------------------

void MainGuiMgr::ShowPopUp(PageBase* page, CallBack callback) {
  if (!page || page->isPartPage) return;
  bool requested = false;
  if (page->dealTop) {
    if (page->showTop) {
      requested = true;
      OpenUI(UIType::PageTop, std::move(callback), {});
    } else if (PageIsOpen(UIType::PageTop)) {
      CloseUI(UIType::PageTop);
    }
  }
  if (!requested && callback) callback();
}

void MainGuiMgr::OffectPageDepth() {
  for (size_t i = 0; i < activePages.size(); ++i)
    if (PageBase* p = activePages[i].get()) p->node()->setSiblingIndex(static_cast<int>(i));
  for (const auto& page : activePages)
    if (PageBase* p = page.get(); p && p->popType == PopType::Pop) p->node()->setAsLastSibling();
}

void MainGuiMgr::OffectPageCount() {
  std::erase_if(allPages, [](const auto& entry) { return !entry.second; });
  if (maxPageCount <= 0 || static_cast<int>(allPages.size()) <= maxPageCount) return;

  std::vector<PageBase*> candidates;
  for (const auto& [type, weakPage] : allPages) {
    PageBase* p = weakPage.get();
    const bool active = std::any_of(activePages.begin(), activePages.end(),
                                    [p](const host::Weak<PageBase>& a) { return a.get() == p; });
    if (p && !active && !HasInOpen(type) && !p->isPartPage && !p->isOpen) candidates.push_back(p);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const PageBase* a, const PageBase* b) { return a->openTimes > b->openTimes; });
  const size_t excess = allPages.size() - static_cast<size_t>(maxPageCount);
  const size_t count = std::min(candidates.size(), excess);
  for (size_t i = 0; i < count; ++i) {
    allPages.erase(candidates[i]->pageName);
    candidates[i]->PageDes();
  }
}

// ---- transition table -------------------------------------------------------------------------------------------

void MainGuiMgr::ShowMask() {
  host::Node* mask = maskPanel.get();
  if (!mask) return;
  mask->setActive(!inOpenPageArray.empty());
  mask->setAsLastSibling();
}

void MainGuiMgr::AddInOpen(UIType type, CallBack callback) {
  auto& list = inOpenPageArray[type];
  if (callback) list.push_back(std::move(callback));
  ShowMask();
}

void MainGuiMgr::RemoveInOpen(UIType type) {
  if (!HasInOpen(type)) return;
  // Callbacks queued while these run are run in the same pass; the entry stays until the last has run, so the type
  // still counts as in transition for them.
  for (size_t i = 0;; ++i) {
    auto it = inOpenPageArray.find(type);
    if (it == inOpenPageArray.end() || i >= it->second.size()) break;
    CallBack cb = it->second[i];
    if (cb) cb();
  }
  inOpenPageArray.erase(type);
  ShowMask();
}

bool MainGuiMgr::HasInOpen(UIType type) const { return inOpenPageArray.count(type) > 0; }
