#pragma once
// The web view page: a document laid over the game inside the page's web area, with a close button above it.
//
//   MainGuiMgr::Ins()->OpenUI(UIType::PageWebView, {}, {std::string(url)});   // PlatHelper opens it so
//
// PageOpen lays the web area `m_webSize` out (with isAutoSet, 50 UI units from the left and right edges, 100 from
// the top and 120 from the bottom), turns its margins into screen pixels and shows the host's web view there
// (host/platform/web_view.h), then loads the address. A missing or non-text parameter shows the view with nothing
// loaded.
//
// The web view closes whenever the page closes: by its close button, by CloseAllPage when a level starts, by the
// manager evicting the page, or by the page's node being destroyed, so no view is ever left over the game.

#include "game/ui/PageBase.h"
#include "host/core/object.h"
#include "host/platform/web_view.h"

namespace host::ui {
class Button;
class Rect;
}  // namespace host::ui

class PageWebView : public PageBase {
 public:
  /// Lay the web area out with the standard margins before showing.
  bool isAutoSet = true;
  host::Weak<host::ui::Button> m_close;
  /// The panel that marks the web view's area; a child of a full-screen rectangle.
  host::Weak<host::ui::Rect> m_webSize;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;
  void PageClose() override;
  void PageDes() override;
  void onDestroyed() override;
  /// Closes the web view, then the page.
  void CloseWebView();

  /// The pixel margins of a web area whose margins inside its parent are `canvasMargins` (UI units; top, bottom,
  /// left, right), on a `screenW` × `screenH` screen whose canvas is `canvasW` × `canvasH` UI units. Each margin is
  /// truncated to whole units first, each product to whole pixels.
  static host::platform::WebMargins PixelMargins(const host::platform::WebMargins& canvasMargins, float screenW,
                                                 float screenH, float canvasW, float canvasH);

 private:
  void closeView();
};
