#include "game/ads/AdScriptSteps.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "game/ads/AdDisplayer.h"
#include "game/ads/AdProbe.h"
#include "game/ads/HouseAdsClient.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/node.h"
#include "host/input/input.h"
#include "host/input/script.h"
#include "host/ui/rect.h"

namespace {

using host::input::StepContext;
using host::input::StepResult;
using Json = nlohmann::json;

std::optional<HouseAdKind> kindFromName(const std::string& name) {
  for (HouseAdKind k :
       {HouseAdKind::Interstitial, HouseAdKind::FullScreen, HouseAdKind::Opening, HouseAdKind::Rewarded})
    if (name == HouseAdKindName(k)) return k;
  return std::nullopt;
}

const char* kKinds = "\"Interstitial\", \"FullScreen\", \"Opening\" or \"Rewarded\"";

bool isOpen(HouseAdKind k) {
  HouseAdsView* v = HouseAdsClient::Instance()->ExistingView();
  return v && v->IsOpen(k);
}

AdDisplayer* displayer(StepContext& c) {
  AdDisplayer* d = AdDisplayer::Instance.get();
  if (!d) c.fail("there is no AdDisplayer in the scene");
  return d;
}

StepResult adClick(StepContext& c) {
  if (c.frame > 0) return StepResult::Done;
  const std::string path = c.step["ad_click"].get<std::string>();
  HouseAdsView* v = HouseAdsClient::Instance()->ExistingView();
  host::Node* n = nullptr;
  if (v) {
    n = v->node()->find(path);
    if (const size_t slash = path.find('/'); !n && slash != std::string::npos)
      if (host::Node* overlay = v->node()->find(path.substr(0, slash))) n = overlay->findDeep(path.substr(slash + 1));
  }
  if (!n) {
    c.fail("no node \"" + path + "\" in the house ads");
    return StepResult::Done;
  }
  if (!n->activeInHierarchy()) {
    c.fail("\"" + path + "\" is not on screen");
    return StepResult::Done;
  }
  const host::Vec2 at = host::ui::rectOf(*n).screenBox().center();
  c.input.pressPointer(at);
  c.input.releasePointer();
  return StepResult::Continue;
}

StepResult waitAd(StepContext& c) {
  const HouseAdKind k = *kindFromName(c.step["wait_ad"].get<std::string>());
  const bool want = c.step.value("open", true);
  const bool countdownOver = c.step.value("countdown_over", false);
  HouseAdsView* v = HouseAdsClient::Instance()->ExistingView();
  if (isOpen(k) == want && (!countdownOver || (v && v->Remaining() <= 0))) return StepResult::Done;
  if (std::string within; c.waitExpired(&within)) {
    c.fail(std::string(HouseAdKindName(k)) +
           (countdownOver ? "'s countdown did not end"
            : want        ? " did not open"
                          : " did not close") +
           " within " + within);
    return StepResult::Done;
  }
  return StepResult::Continue;
}

StepResult expectAd(StepContext& c) {
  const Json& e = c.step["expect_ad"];
  const HouseAdKind k = *kindFromName(e["name"].get<std::string>());
  const bool want = e.value("open", true);
  if (isOpen(k) != want)
    c.fail(std::string(HouseAdKindName(k)) + (want ? " is not open" : " is open") + " at " +
           std::to_string(host::time().time) + " s of game time");
  return StepResult::Done;
}

StepResult gameOver(StepContext& c) {
  AdDisplayer* d = displayer(c);
  if (!d) return StepResult::Done;
  const bool shown = d->ShowInterstitialAdWithGameOverCount();
  host::logInfo(std::string("ad probe: game over, interstitial ") + (shown ? "coming" : "not shown") + " at " +
                std::to_string(host::time().time) + " s");
  if (c.step.contains("expect") && c.step["expect"].get<bool>() != shown)
    c.fail(std::string("the game over was expected to ") + (c.step["expect"].get<bool>() ? "" : "not ") +
           "bring an interstitial");
  return StepResult::Done;
}

StepResult rewarded(StepContext& c) {
  AdDisplayer* d = displayer(c);
  if (!d) return StepResult::Done;
  const std::string purpose = c.step["ad_rewarded"].get<std::string>();
  if (!d->CanShowRewardedAd()) {
    c.fail("no rewarded video is ready");
    return StepResult::Done;
  }
  AdProbe::Arm();
  if (purpose == "earn")
    d->ShowAdGetRewardedOnAd();
  else
    d->ShowRewardedAdToRecoverLostGame();
  return StepResult::Done;
}

StepResult show(StepContext& c) {
  AdDisplayer* d = displayer(c);
  if (!d) return StepResult::Done;
  const std::string what = c.step["ad_show"].get<std::string>();
  if (what == "FullScreen") {
    d->LoadFullScreenAd();
    d->ShowFullScreen();
  } else if (what == "Opening") {
    d->LoadOpeningAd();
    d->ShowOpeningAd();
  } else if (what == "Interstitial") {
    d->LoadInterstitialAd();
    if (!d->ShowInterstitialAd()) c.fail("no interstitial is ready");
  } else if (what == "Banner") {
    d->ShowBanner();
  } else {
    d->HideBannerAd();
  }
  return StepResult::Done;
}

StepResult timeScale(StepContext& c) {
  host::time().timeScale = c.step["time_scale"].get<float>();
  return StepResult::Done;
}

// A field that, when given, must be true or false.
std::string checkFlag(const Json& step, const char* field) {
  return step.contains(field) && !step[field].is_boolean() ? "\"" + std::string(field) + "\" must be true or false"
                                                           : "";
}

std::string checkKind(const Json& v, const char* what) {
  if (!v.is_string() || !kindFromName(v.get<std::string>())) return std::string(what) + " needs " + kKinds;
  return "";
}

}  // namespace

void RegisterAdScriptSteps() {
  using host::input::ScriptRunner;
  ScriptRunner::registerStep("ad_click", adClick, [](const Json& s) {
    return s["ad_click"].is_string() && !s["ad_click"].get<std::string>().empty()
               ? ""
               : "\"ad_click\" needs the path of a control in the house ads, such as \"Rewarded/m_skip\"";
  });
  ScriptRunner::registerStep("wait_ad", waitAd, [](const Json& s) {
    std::string e = checkKind(s["wait_ad"], "\"wait_ad\"");
    if (e.empty()) e = host::input::checkWaitBound(s);
    if (e.empty()) e = checkFlag(s, "open");
    if (e.empty()) e = checkFlag(s, "countdown_over");
    return e;
  });
  ScriptRunner::registerStep("expect_ad", expectAd, [](const Json& s) {
    const Json& e = s["expect_ad"];
    if (!e.is_object() || !e.contains("name"))
      return std::string("\"expect_ad\" needs {\"name\": kind, \"open\": bool}");
    std::string why = checkKind(e["name"], "\"expect_ad\"");
    return why.empty() ? checkFlag(e, "open") : why;
  });
  ScriptRunner::registerStep("ad_game_over", gameOver, [](const Json& s) {
    return s.contains("expect") && !s["expect"].is_boolean() ? "\"expect\" must be true or false" : "";
  });
  ScriptRunner::registerStep("ad_rewarded", rewarded, [](const Json& s) {
    const Json& p = s["ad_rewarded"];
    return p == "earn" || p == "recover" ? "" : "\"ad_rewarded\" needs \"earn\" or \"recover\"";
  });
  ScriptRunner::registerStep("ad_show", show, [](const Json& s) {
    const Json& p = s["ad_show"];
    return p == "FullScreen" || p == "Opening" || p == "Interstitial" || p == "Banner" || p == "HideBanner"
               ? ""
               : "\"ad_show\" needs \"Interstitial\", \"FullScreen\", \"Opening\", \"Banner\" or \"HideBanner\"";
  });
  ScriptRunner::registerStep("time_scale", timeScale, [](const Json& s) {
    return s["time_scale"].is_number() && std::isfinite(s["time_scale"].get<double>()) &&
                   s["time_scale"].get<double>() >= 0
               ? ""
               : "\"time_scale\" needs a number at or above 0";
  });
}
