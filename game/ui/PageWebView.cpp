#include "game/ui/PageWebView.h"

#include <cmath>

#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "host/core/log.h"
#include "host/render/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"
#include "host/ui/rect.h"

void PageWebView::PageInit() {
  PageBase::PageInit();
  OnClick(m_close, this, [this] { CloseWebView(); });
}

host::platform::WebMargins PageWebView::PixelMargins(const host::platform::WebMargins& c, float screenW, float screenH,
                                                     float canvasW, float canvasH) {
  const float sy = canvasH > 0 ? screenH / canvasH : 1.0f;
  const float sx = canvasW > 0 ? screenW / canvasW : 1.0f;
  host::platform::WebMargins px;
  px.top = int(float(c.top) * sy);
  px.bottom = int(float(c.bottom) * sy);
  px.left = int(float(c.left) * sx);
  px.right = int(float(c.right) * sx);
  return px;
}

void PageWebView::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  const std::string url = ParamAt<std::string>(params, 0);
  host::ui::Rect* web = m_webSize.get();
  host::platform::WebMargins canvas{100, 120, 50, 50};
  if (web) {
    if (isAutoSet) {
      web->setAnchors({0, 0}, {1, 1});
      web->setOffsetMin({50, 120});
      web->setOffsetMax({-50, -100});
    }
    // The margins as laid out, in whole UI units.
    canvas.left = int(web->offsetMin().x);
    canvas.bottom = int(web->offsetMin().y);
    canvas.right = int(-web->offsetMax().x);
    canvas.top = int(-web->offsetMax().y);
  }
  // The page manager's canvas: its size in UI units and the screen pixels it covers.
  host::Vec2 screen = host::render::Screen::size();
  host::Vec2 canvasSize = screen;
  if (MainGuiMgr* gui = MainGuiMgr::Find())
    if (host::ui::Canvas* canvas = gui->node()->getComponent<host::ui::Canvas>()) {
      canvasSize = canvas->size();
      screen = {canvas->screenArea().w, canvas->screenArea().h};
    }
  const host::platform::WebMargins px = PixelMargins(canvas, screen.x, screen.y, canvasSize.x, canvasSize.y);
  host::platform::WebView* view = host::platform::findWebView();
  if (!view) {
    host::logError("PageWebView: the game has no web view; " + (url.empty() ? "nothing" : url) + " is not shown");
    return;
  }
  view->Show(px);
  if (!url.empty()) view->LoadUrl(url);
}

void PageWebView::CloseWebView() {
  closeView();
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageWebView);
}

void PageWebView::PageClose() {
  PageBase::PageClose();
  closeView();
}

void PageWebView::PageDes() {
  closeView();
  PageBase::PageDes();
}

void PageWebView::onDestroyed() {
  closeView();
  PageBase::onDestroyed();
}

void PageWebView::closeView() {
  if (host::platform::WebView* view = host::platform::findWebView()) view->Close();
}
