#pragma once
// Test pages from real content packs: tests/game/ui/pages is packed by the pack builder into a temporary folder once
// per process, and the asset loader reads the pages from there, one frame or more after they are asked for.
//
// The pages (UI/<name>) all carry a RecordingPage, which writes every hook it receives into `journal()` as
// "<page>.<hook>". Their flags: PageTop is a part page, PageReady shows the top bar, PageStrength and PageGame leave
// the bar alone (dealTop false), PagePause and PageWanted are Pop pages; UI/PageAge has no page component.

#include <string>
#include <vector>

#include "game/ui/MainGuiMgr.h"
#include "host/core/engine.h"
#include "tests/support/game_services.h"

std::vector<std::string>& journal();

class RecordingPage : public PageBase {
 public:
  void PageInit() override;
  void PagePreload(CallBack cb) override;
  void AddListenner() override;
  void RemoveListenner() override;
  void PageOpen(const PageParams& params) override;
  void DelayOpen(CallBack cb) override;
  void PageOpenTweenOver(const PageParams& params) override;
  void DelayClose(CallBack cb) override;
  void HightPageOpen(UIType type) override;
  void HightPageClose(UIType type) override;
  void PageClose() override;
  void PageDes() override;

  PageParams lastParams;

 private:
  void note(const std::string& hook);
};

/// An engine with the page manager on a node and the asset loader pointed at the packed test pages.
class PagePacks {
 public:
  PagePacks();
  ~PagePacks();

  /// Runs frames until `type` has no opening or closing under way (or a generous bound is reached).
  void settle(UIType type);
  /// OpenUI, then settle.
  void open(UIType type, CallBack cb = {}, PageParams params = {});
  /// Names of the open pages' nodes in drawing order (bottom first).
  std::vector<std::string> drawn() const;
  RecordingPage* page(UIType type) const { return static_cast<RecordingPage*>(mgr->GetPageByName(type)); }

  inkway_test::GameEngine engine;
  MainGuiMgr* mgr = nullptr;
  host::Node* mask = nullptr;
};
