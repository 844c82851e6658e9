#include "game/ui/PageSchemas.h"

#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageAction.h"
#include "game/ui/PageAge.h"
#include "game/ui/PageBase.h"
#include "game/ui/PageProbe.h"
#include "game/ui/PageRealnameios.h"
#include "game/ui/PageWanted.h"
#include "game/ui/PageWebView.h"
#include "game/ui/TipView.h"
#include "host/content/schema.h"
#include "host/ui/controls.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"

void RegisterPageSchemas() {
  using host::content::schemas;
  host::content::registerEnum<PopType>({{"Normal", PopType::Normal}, {"Pop", PopType::Pop}});
  schemas()
      .add<PageBase>("PageBase")
      .field("showTop", &PageBase::showTop)
      .field("dealTop", &PageBase::dealTop)
      .field("isPartPage", &PageBase::isPartPage)
      .field("popType", &PageBase::popType);
  schemas()
      .add<PageWanted>("PageWanted")
      .inherit("PageBase")
      .field("m_title", &PageWanted::m_title)
      .field("m_tips", &PageWanted::m_tips)
      .field("m_ok", &PageWanted::m_ok)
      .field("m_cancel", &PageWanted::m_cancel)
      .field("m_bg", &PageWanted::m_bg)
      .field("m_mask", &PageWanted::m_mask);
  schemas()
      .add<PageWebView>("PageWebView")
      .inherit("PageBase")
      .field("isAutoSet", &PageWebView::isAutoSet)
      .field("m_close", &PageWebView::m_close)
      .field("m_webSize", &PageWebView::m_webSize);
  schemas()
      .add<PageRealnameios>("PageRealnameios")
      .inherit("PageBase")
      .field("yinsi", &PageRealnameios::yinsi)
      .field("realname", &PageRealnameios::realname)
      .field("companynametext", &PageRealnameios::companynametext)
      .field("editName", &PageRealnameios::editName)
      .field("editCode", &PageRealnameios::editCode)
      .field("tiptext", &PageRealnameios::tiptext);
  schemas()
      .add<PageAge>("PageAge")
      .inherit("PageBase")
      .field("m_close", &PageAge::m_close)
      .field("m_bg_rect", &PageAge::m_bg_rect);
  schemas()
      .add<MainGuiMgr>("MainGuiMgr")
      .field("uiPath", &MainGuiMgr::uiPath)
      .field("maxPageCount", &MainGuiMgr::maxPageCount)
      .field("maskPanel", &MainGuiMgr::maskPanel)
      .field("tipView", &MainGuiMgr::tipView)
      .field("screenRect", &MainGuiMgr::screenRect);
  schemas()
      .add<TipView>("TipView")
      .field("error", &TipView::error)
      .field("log", &TipView::log)
      .field("wanted", &TipView::wanted);
  schemas()
      .add<PageProbe>("PageProbe")
      .field("pages", &PageProbe::pages)
      .field("title", &PageProbe::title)
      .field("message", &PageProbe::message)
      .field("tip", &PageProbe::tip)
      .field("tipType", &PageProbe::tipType)
      .field("tipY", &PageProbe::tipY);
  schemas().add<PageAction>("PageAction").field("page", &PageAction::page).field("action", &PageAction::action);
}
