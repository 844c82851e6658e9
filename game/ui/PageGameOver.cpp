#include "game/ui/PageGameOver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/ads/AdMgr.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/level/GamingManager.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "game/ui/PlayLoop.h"
#include "host/content/library.h"
#include "host/core/clock.h"
#include "host/core/log.h"
#include "host/io/prefs.h"
#include "host/tween/tween.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"

void PageGameOver::PageInit() {
  OnClick(m_share, this, [this] { ToShare(); });
  OnClick(m_next, this, [this] { ToNext(); });
  OnClick(m_back_home, this, [this] { BackHome(); });
  OnClick(m_restart, this, [this] { Restart(); });
  const GameMgr* flow = GameMgr::Instance();
  if (flow && flow->gameConfig.plat == Plat::douyin) return;
  if (host::ui::Button* share = m_share.get()) share->node()->setActive(false);
  if (host::ui::Button* next = m_next.get()) {
    host::ui::Rect& rect = host::ui::rectOf(*next->node());
    rect.setAnchoredPosition({0, rect.anchoredPosition().y});
  }
}

void PageGameOver::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  iswin = ParamAt<bool>(params, 0);
  callbackinit = ParamAt<CallBack>(params, 1);
  if (host::Node* win = m_win.get()) win->setActive(iswin);
  if (host::Node* fail = m_fail.get()) fail->setActive(!iswin);
  stars = std::clamp(ParamAt<int>(params, 2, 1), 1, 3);
  if (iswin) ShowStars();
  reason = iswin ? std::string() : ParamAt<std::string>(params, 3);
  const std::string because = ReasonText(reason);
  if (host::ui::Text* line = m_reason.get()) {
    line->setText(because);
    line->node()->setActive(!because.empty());
  }
  DialogStyle::PopIn(m_bg.get(), m_mask.get());
  ConstantDataMgr::Instance()->ShowEndAdv([] {});
  iscanshowintersitalAD();
}

std::string PageGameOver::ReasonText(const std::string& cause) {
  if (cause.empty()) return "";
  const std::optional<std::string> text = host::content::resources().text("Json/lossReason");
  if (!text) return "";
  const nlohmann::json rows = nlohmann::json::parse(*text, nullptr, false);
  if (!rows.is_array()) return "";
  for (const nlohmann::json& row : rows)
    if (row.is_object() && row.value("Id", "") == cause && row.contains("value") && row["value"].is_string())
      return row["value"].get<std::string>();
  host::logWarning("the lossReason table has no text for " + cause);
  return "";
}

const char* PageGameOver::StarText(int stars) {
  if (stars >= 3) return "太棒了，三星通关！";
  if (stars == 2) return "不错！少用点墨水能拿三星";
  return "过关了！墨水用得越少，星星越多";
}

void PageGameOver::ShowStars() {
  if (host::ui::Text* line = m_star_text.get()) line->setText(StarText(stars));
  host::Node* row = m_stars.get();
  if (!row) return;
  // The earned stars pop in one after another once the panel is in; the others stay grey.
  for (size_t i = 0; i < row->childCount(); ++i) {
    host::Node* star = row->child(i);
    auto* icon = star->getComponent<host::ui::Text>();
    const bool earned = static_cast<int>(i) < stars;
    if (icon) icon->setColor(earned ? host::Color{1, 0.8f, 0.22f, 1} : host::Color{0.8f, 0.77f, 0.74f, 1});
    host::tween::Tweens* tweens = host::findSystem<host::tween::Tweens>();
    if (!earned || !tweens) {
      star->setLocalScale(host::Vec3(1));
      continue;
    }
    tweens->killAll(star);
    star->setLocalScale(host::Vec3(0));
    const float delay = kStarDelay + kStarStep * static_cast<float>(i);
    auto pop = host::tween::sequence();
    pop.appendInterval(delay)
        .append(host::tween::scaleTo(star, host::Vec3(1.3f), 0.18f).setEase(host::tween::Ease::OutQuad))
        .append(host::tween::scaleTo(star, host::Vec3(1), 0.14f).setEase(host::tween::Ease::InQuad));
    pop.setRealTime(true);
  }
}

void PageGameOver::Restart() {
  PlayLoop::Replay(callbackinit, [] {
    MainGuiMgr* gui = MainGuiMgr::Ins();
    if (!gui) return;
    for (UIType type : {UIType::PagePause, UIType::PageGameOver, UIType::PageTips})
      if (gui->PageIsOpen(type)) gui->CloseUI(type);
    gui->CloseAllPage();  // the in-game page stays: its opening is still completing
  });
}

void PageGameOver::ToNext() {
  PlayLoop::Replay(callbackinit, [] {
    AdMgr::instance().StartRecord(true, 600, nullptr, nullptr, nullptr);
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageGameOver);
  });
}

void PageGameOver::BackHome() {
  PlayerDataMgr::Instance()->Save();
  AdMgr::instance().StopRecord(nullptr, nullptr);
  if (callbackinit) callbackinit();
  PlayLoop::GoHome();
}

void PageGameOver::ToShare() {
  AdMgr::instance().ShareVideo([] {}, [] {});
}

std::string PageGameOver::FormatSeconds(double seconds) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

std::optional<double> PageGameOver::ParseSeconds(const std::string& text) {
  std::string s = text;
  if (s.find('.') == std::string::npos)
    if (const size_t comma = s.find(','); comma != std::string::npos && s.find(',', comma + 1) == std::string::npos)
      s[comma] = '.';
  double v = 0;
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool PageGameOver::iscanshowintersitalAD() {
  if (!GamingManager::iscanshowinsAD) {
    host::logInfo("刚刚开局还不可以");
    return false;
  }
  const double now = static_cast<double>(host::fileTimeNow()) / static_cast<double>(host::kFileTimePerSecond);
  host::io::Prefs& prefs = host::io::prefs();
  const std::string stored = prefs.getString(kInsertAdvCdKey);
  if (!stored.empty()) {
    if (const std::optional<double> last = ParseSeconds(stored)) {
      const double elapsed = now - *last;
      host::logInfo("距离上次对哦" + FormatSeconds(elapsed));
      if (elapsed < ConstantDataMgr::insertAdvCd) return false;
      host::logInfo("cd过了" + FormatSeconds(elapsed));
    } else {
      host::logWarning("insertAdvCd: the stored time \"" + stored + "\" is not a number; counted as absent");
    }
  }
  prefs.setString(kInsertAdvCdKey, FormatSeconds(now));
  return true;
}
