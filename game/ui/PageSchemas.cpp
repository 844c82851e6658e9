#include "game/ui/PageSchemas.h"

#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageAction.h"
#include "game/ui/PageAge.h"
#include "game/ui/PageBase.h"
#include "game/ui/PageGameOver.h"
#include "game/ui/PageLoading.h"
#include "game/ui/PagePause.h"
#include "game/ui/PageProbe.h"
#include "game/ui/PageReady.h"
#include "game/ui/PageRealnameios.h"
#include "game/ui/PageSelectLevel.h"
#include "game/ui/PageSetting.h"
#include "game/ui/PageStrength.h"
#include "game/ui/PageTestList.h"
#include "game/ui/PageTips.h"
#include "game/ui/PageTools.h"
#include "game/ui/PageTop.h"
#include "game/ui/PageWanted.h"
#include "game/ui/PageWebView.h"
#include "game/ui/ScrollDataItem.h"
#include "game/ui/ScrollPageTool.h"
#include "game/ui/ScrollView.h"
#include "game/ui/TipView.h"
#include "game/ui/UIGrid.h"
#include "game/ui/Widgets.h"
#include "host/content/schema.h"
#include "host/tween/easing.h"
#include "host/ui/controls.h"
#include "host/ui/graphic.h"
#include "host/ui/layout.h"
#include "host/ui/rect.h"
#include "host/ui/schemas.h"
#include "host/ui/scroll_area.h"
#include "host/ui/text.h"

void RegisterPageSchemas() {
  // Once per process, as the UI controls' schemas (which the pages' fields build on, so they come first).
  static bool done = false;
  if (done) return;
  done = true;
  host::ui::registerSchemas();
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
      .add<PageLoading>("PageLoading")
      .inherit("PageBase")
      .field("loadCount", &PageLoading::loadCount)
      .field("addVal", &PageLoading::addVal)
      .field("m_bar", &PageLoading::m_bar)
      .field("m_loadTips", &PageLoading::m_loadTips)
      .field("m_loadSize", &PageLoading::m_loadSize);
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
      .add<PageReady>("PageReady")
      .inherit("PageBase")
      .field("m_start", &PageReady::m_start)
      .field("m_btnselect", &PageReady::m_btnselect)
      .field("m_setting", &PageReady::m_setting)
      .field("m_tools", &PageReady::m_tools)
      .field("m_shilin", &PageReady::m_shilin);
  schemas()
      .add<PageGameOver>("PageGameOver")
      .inherit("PageBase")
      .field("m_win", &PageGameOver::m_win)
      .field("m_fail", &PageGameOver::m_fail)
      .field("m_next", &PageGameOver::m_next)
      .field("m_restart", &PageGameOver::m_restart)
      .field("m_back_home", &PageGameOver::m_back_home)
      .field("m_share", &PageGameOver::m_share)
      .field("m_stars", &PageGameOver::m_stars)
      .field("m_star_text", &PageGameOver::m_star_text)
      .field("m_reason", &PageGameOver::m_reason)
      .field("m_bg", &PageGameOver::m_bg)
      .field("m_mask", &PageGameOver::m_mask);
  schemas()
      .add<PagePause>("PagePause")
      .inherit("PageBase")
      .field("m_home", &PagePause::m_home)
      .field("m_continue", &PagePause::m_continue)
      .field("m_restart", &PagePause::m_restart)
      .field("m_music", &PagePause::m_music)
      .field("m_dismusic", &PagePause::m_dismusic)
      .field("m_sound", &PagePause::m_sound)
      .field("m_dissound", &PagePause::m_dissound)
      .field("m_mute", &PagePause::m_mute)
      .field("m_dismute", &PagePause::m_dismute)
      .field("m_bg", &PagePause::m_bg)
      .field("m_mask", &PagePause::m_mask);
  schemas()
      .add<PageTips>("PageTips")
      .inherit("PageBase")
      .field("m_bg", &PageTips::m_bg)
      .field("m_mask", &PageTips::m_mask)
      .field("m_tips", &PageTips::m_tips)
      .field("m_close", &PageTips::m_close)
      .field("m_get", &PageTips::m_get);
  schemas()
      .add<PageTop>("PageTop")
      .inherit("PageBase")
      .field("m_power_text", &PageTop::m_power_text)
      .field("m_powerlefttime_text", &PageTop::m_powerlefttime_text)
      .field("m_power_add", &PageTop::m_power_add);
  schemas()
      .add<PageStrength>("PageStrength")
      .inherit("PageBase")
      .field("m_bg", &PageStrength::m_bg)
      .field("m_mask", &PageStrength::m_mask)
      .field("infinite", &PageStrength::infinite)
      .field("watchvideotime", &PageStrength::watchvideotime)
      .field("lefttime", &PageStrength::lefttime)
      .field("m_btnyes", &PageStrength::m_btnyes)
      .field("m_btnno", &PageStrength::m_btnno)
      .field("addlayer", &PageStrength::addlayer)
      .field("addnum", &PageStrength::addnum)
      .field("m_btnadd", &PageStrength::m_btnadd)
      .field("m_close", &PageStrength::m_close);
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
  // List widgets.
  schemas().add<ScrollDataItem>("ScrollDataItem");
  schemas().add<ItemTestItem>("ItemTestItem").inherit("ScrollDataItem").field("text", &ItemTestItem::text);
  schemas()
      .add<ScrollView>("ScrollView")
      .field("sourceItem", &ScrollView::sourceItem)
      .field("scrollRect", &ScrollView::scrollRect)
      .field("firstPading", &ScrollView::firstPading)
      .field("pading", &ScrollView::pading)
      .field("cellLine", &ScrollView::cellLine)
      .field("cellColumn", &ScrollView::cellColumn)
      .field("moveToIndex", &ScrollView::moveToIndex);
  schemas().add<ScrollPageItem>("ScrollPageItem");
  schemas()
      .add<ScrollPageTool>("ScrollPageTool")
      .field("item", &ScrollPageTool::item)
      .field("layoutGroup", &ScrollPageTool::layoutGroup)
      .field("contant", &ScrollPageTool::contant);
  schemas().add<UIGrid>("UIGrid").field("source", &UIGrid::source);
  schemas()
      .add<PageTestList>("PageTestList")
      .inherit("PageBase")
      .field("scrollView", &PageTestList::scrollView)
      .field("m_close", &PageTestList::m_close);
  schemas()
      .add<PageSelectLevel>("PageSelectLevel")
      .inherit("PageBase")
      .field("cellPageCount", &PageSelectLevel::cellPageCount)
      .field("m_bg", &PageSelectLevel::m_bg)
      .field("m_leftArray", &PageSelectLevel::m_leftArray)
      .field("m_rightArray", &PageSelectLevel::m_rightArray)
      .field("m_win", &PageSelectLevel::m_win)
      .field("m_scroll", &PageSelectLevel::m_scroll)
      .field("m_page_point", &PageSelectLevel::m_page_point);
  schemas()
      .add<PageSetting>("PageSetting")
      .inherit("PageBase")
      .field("m_mask", &PageSetting::m_mask)
      .field("m_close", &PageSetting::m_close)
      .field("m_bg", &PageSetting::m_bg)
      .field("m_music", &PageSetting::m_music)
      .field("m_sound", &PageSetting::m_sound)
      .field("m_mute", &PageSetting::m_mute)
      .field("m_musicOpen", &PageSetting::m_musicOpen)
      .field("m_musicClose", &PageSetting::m_musicClose)
      .field("m_soundOpen", &PageSetting::m_soundOpen)
      .field("m_soundClose", &PageSetting::m_soundClose)
      .field("m_muteOpen", &PageSetting::m_muteOpen)
      .field("m_muteClose", &PageSetting::m_muteClose)
      .field("m_yinsi", &PageSetting::m_yinsi)
      .field("m_yh", &PageSetting::m_yh);
  schemas()
      .add<PageTools>("PageTools")
      .inherit("PageBase")
      .field("m_rewardAd", &PageTools::m_rewardAd)
      .field("m_fullAD", &PageTools::m_fullAD)
      .field("m_banner", &PageTools::m_banner)
      .field("m_banner_close", &PageTools::m_banner_close)
      .field("m_insertad", &PageTools::m_insertad)
      .field("m_shanAd", &PageTools::m_shanAd)
      .field("m_close", &PageTools::m_close)
      .field("m_list_test", &PageTools::m_list_test)
      .field("m_audioTest", &PageTools::m_audioTest)
      .field("m_network", &PageTools::m_network)
      .field("m_networkName", &PageTools::m_networkName);
  // Widgets. Easing curves go by name ("OutQuint").
  {
    using host::tween::Ease;
    std::vector<std::pair<std::string, Ease>> names;
    for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e)
      names.emplace_back(std::string(host::tween::easeName(Ease(e))), Ease(e));
    host::content::registerEnum(names);
  }
  schemas()
      .add<TweenBase>("TweenBase")
      .field("duration", &TweenBase::duration)
      .field("isUpdate", &TweenBase::isUpdate)
      .field("ease", &TweenBase::ease)
      .field("autoPlay", &TweenBase::autoPlay)
      .field("isSetPoint", &TweenBase::isSetPoint);
  schemas().add<ButtonScale>("ButtonScale").inherit("TweenBase").field("toScale", &ButtonScale::toScale);
  schemas()
      .add<TweenScale>("TweenScale")
      .inherit("TweenBase")
      .field("initScale", &TweenScale::initScale)
      .field("toScale", &TweenScale::toScale);
  schemas().add<ButtonAudio>("ButtonAudio").field("clip", &ButtonAudio::clip);
  schemas().add<TopOffect>("TopOffect").field("offect", &TopOffect::offect).field("isHor", &TopOffect::isHor);
  schemas()
      .add<HideByPlat>("HideByPlat")
      .field("editer", &HideByPlat::editer)
      .field("ios", &HideByPlat::ios)
      .field("android", &HideByPlat::android)
      .field("douYin", &HideByPlat::douYin);
  schemas().add<FPSDisplay>("FPSDisplay");
  schemas().add<PageAction>("PageAction").field("page", &PageAction::page).field("action", &PageAction::action);
}
