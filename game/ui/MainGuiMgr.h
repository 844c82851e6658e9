#pragma once
// The page manager. One instance lives on a node of the boot scene and every page is a child of that node.
//
// It creates pages from their templates ("UI/" + page name, through LoadMgr) on first use, or takes a page placed
// under its node by name; keeps created pages in a small cache (at most maxPageCount closed pages); opens and closes
// them; keeps the open pages in opening order and derives their drawing order from it (Pop pages above Normal
// ones); shows maskPanel while any page is opening or closing; and shows the top stamina bar PageTop while the
// page on top asks for it.
//
//   MainGuiMgr::Ins()->OpenUI(UIType::PageSetting);
//   MainGuiMgr::Ins()->OpenUI(UIType::PageGameOver, [] { ... opened ... }, {true, CallBack(cleanUp)});
//   MainGuiMgr::Ins()->CloseUI(UIType::PageSetting);
//
// With the base page hooks everything runs within the call except the loading of a new page's template, which
// arrives in a later frame; a second OpenUI of the same type meanwhile only queues its callback.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/ui/PageBase.h"
#include "game/ui/PageParams.h"
#include "game/ui/UIType.h"
#include "host/core/component.h"
#include "host/core/node.h"
#include "host/core/object.h"
#include "host/core/context.h"

namespace host::ui {
class Rect;
}
class TipView;

class MainGuiMgr : public host::Component {
 public:
  /// Every created page, open or closed: the page cache.
  std::map<UIType, host::Weak<PageBase>> allPages;
  /// The open pages in opening order; the last is the most recently opened.
  std::vector<host::Weak<PageBase>> activePages;
  /// Pages in transition (opening or closing); for an opening page, the callbacks to run once it has opened.
  std::map<UIType, std::vector<CallBack>> inOpenPageArray;
  /// Path pattern of page templates; {0} is the page type's name.
  std::string uiPath = "UI/{0}";
  /// The floating message widget.
  host::Weak<TipView> tipView;
  /// The full-screen UI rectangle.
  host::Weak<host::ui::Rect> screenRect;
  /// Closed pages kept in the cache; 0 or less keeps them all.
  int maxPageCount = 5;
  /// Active exactly while some page is in transition; always the last child of the manager's node when refreshed.
  host::Weak<host::Node> maskPanel;

  /// The registered manager; logs "界面控制类不存在!" and yields nullptr when none is.
  static MainGuiMgr* Ins();
  /// The registered manager or nullptr, without a message (for callers that only look).
  static MainGuiMgr* Find() { return _ins.get(); }

  /// Registers this instance as the manager. The boot component calls it once, before any page opens.
  void Init();

  /// Opens the page of `type` with `params`; `callback` (may be empty) runs once the page has opened.
  void OpenUI(UIType type, CallBack callback = {}, PageParams params = {});
  /// Closes the page of `type`; saves the player's record first.
  void CloseUI(UIType type);
  /// Closes every open page, oldest first, part pages included.
  void CloseAllPage();
  /// Closes every open page whose type is not in `keep`, oldest first.
  void CloseAllPage(const std::vector<UIType>& keep);
  /// The page has been created and is open.
  bool PageIsOpen(UIType type) const;
  /// The created page of `type`, or nullptr (never created, or evicted).
  PageBase* GetPageByName(UIType type) const;
  /// The last open page that is not a part page, or nullptr.
  PageBase* GetEndActivePage() const;
  /// With isAdd, moves `page` to the end of the open list; without, takes it out.
  void ChangeActivePage(bool isAdd, PageBase* page);
  /// Registers `page` under its pageName (when the slot is free), or removes the registration.
  void ChangePage(bool isAdd, PageBase* page);
  /// Produces the node of a new page (a child of this node named after the type, or an instance of the type's
  /// template) and hands it to `callback`; nullptr when the template could not be loaded.
  void CreateUI(UIType type, std::function<void(host::Node*)> callback);
  /// The top-bar rule for `page`; `callback` runs once the top bar, if one was asked for, has opened.
  void ShowPopUp(PageBase* page, CallBack callback);
  /// Re-derives the drawing order of the open pages.
  void OffectPageDepth();
  /// Evicts closed pages beyond the cache size, the most opened first.
  void OffectPageCount();

  // ---- the transition table ----
  void ShowMask();
  void AddInOpen(UIType type, CallBack callback);
  void RemoveInOpen(UIType type);
  bool HasInOpen(UIType type) const;

  /// The template path of a page type ("UI/PageGame").
  std::string TemplatePath(UIType type) const;

  void onDestroyed() override;

 private:
  void ContinueOpen(UIType type, host::Node* node, PageParams params);
  void OpenCreated(UIType type, PageBase* page, PageParams params);
  void AbandonOpening(UIType type);
  void FinishClose(UIType type, host::Weak<PageBase> page);

  static inline host::PerEngine<host::Weak<MainGuiMgr>> _ins;
};
