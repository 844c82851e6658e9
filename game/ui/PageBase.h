#pragma once
// The base of every page. The page manager (MainGuiMgr) calls the hooks below in a fixed order:
//
//   first opening   PageInit, PagePreload, HightPageOpen (on the previous top page), PageOpen (subscribes the
//                   listeners), top-bar rule, DelayOpen, PageOpenTweenOver, openFun, queued callbacks, eviction
//   later opening   the same from HightPageOpen on
//   closing         save of the player's data, DelayClose, HightPageClose and the top-bar rule on the new top page,
//                   PageClose (unsubscribes the listeners), drawing order, queued callbacks
//   eviction        PageDes
//
// A page sits on the root node of its template ("UI/" + the page name) or on a node of that name placed under the
// manager's node. Overrides of PageOpen and PageClose call the base first.

#include <map>
#include <string>

#include "game/ui/PageParams.h"
#include "game/ui/PopType.h"
#include "game/ui/UIType.h"
#include "host/core/component.h"

class PageBase : public host::Component {
 public:
  /// While this page is the top page, the top stamina bar (PageTop) is shown. Set in the template.
  bool showTop = false;
  /// The manager handles the top bar for this page at all; when false the top bar stays as it is.
  bool dealTop = true;
  /// A part of the screen (such as the top bar), not a screen of its own: never the top page, no top-bar
  /// handling, never evicted from the cache. Set in the template.
  bool isPartPage = false;
  /// True from PageOpen until PageClose.
  bool isOpen = false;
  /// The type the page was opened under; set by the manager when the page is created.
  UIType pageName = UIType::PageReady;
  /// Installed by the manager before each opening; calling it marks the opening as finished.
  CallBack openFun;
  /// Drawing layer. Set in the template.
  PopType popType = PopType::Normal;
  /// How many times this page instance has been opened; the manager evicts the most opened closed page first.
  int openTimes = 0;
  /// True while the listeners are subscribed (between AddListenner and RemoveListenner).
  bool isAddListener = false;

  /// Stores the callback that finishes the opening.
  virtual void SetPageOpenCallBack(CallBack callback);
  /// The opening is complete; the base calls openFun. An override must call openFun (or the base), or the opening
  /// never finishes. `params` is the array PageOpen received.
  virtual void PageOpenTweenOver(const PageParams& params);
  /// The place for an opening animation; the base calls `callback` at once.
  virtual void DelayOpen(CallBack callback);
  /// The place for a closing animation; the base calls `callback` at once.
  virtual void DelayClose(CallBack callback);
  /// Once per page instance, right after it was created and registered. Pages bind their buttons here.
  virtual void PageInit() {}
  /// Subscribe to notifications.
  virtual void AddListenner() {}
  /// Unsubscribe from notifications.
  virtual void RemoveListenner() {}
  /// Shows the page, sets isOpen, subscribes the listeners once, counts the opening.
  virtual void PageOpen(const PageParams& params);
  /// Once after PageInit: loads what the page needs before its first opening; the base calls back at once.
  virtual void PagePreload(CallBack callback);
  /// This page is on top again because the page `type` above it has closed.
  virtual void HightPageClose(UIType type) { (void)type; }
  /// The page `type` is about to open above this page.
  virtual void HightPageOpen(UIType type) { (void)type; }
  /// Clears isOpen, hides the page and unsubscribes the listeners.
  virtual void PageClose();
  /// The manager evicts the page from its cache: unsubscribes the listeners and destroys the page's node.
  virtual void PageDes();

  /// Whether the page offers an action called `name` to its template's controls (see PageAction).
  bool HasAction(const std::string& name) const { return m_actions.count(name) > 0; }
  /// Runs the action called `name`; false when there is none.
  bool RunAction(const std::string& name);

 protected:
  /// Offers `fn` to the template's controls under `name`.
  void AddAction(std::string name, CallBack fn) { m_actions[std::move(name)] = std::move(fn); }

 private:
  std::map<std::string, CallBack> m_actions;
};
