#include "game/ads/HouseAdsView.h"

#include <cmath>

#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/ui/controls.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"

namespace {

void setText(host::Node* overlayNode, const char* name, const std::string& text) {
  host::Node* n = overlayNode ? overlayNode->findDeep(name) : nullptr;
  if (!n) return;
  if (auto* t = n->getComponentInChildren<host::ui::Text>(true)) t->setText(text);
}

void setShown(host::Node* overlayNode, const char* name, bool on) {
  if (host::Node* n = overlayNode ? overlayNode->findDeep(name) : nullptr) n->setActive(on);
}

}  // namespace

const char* HouseAdKindName(HouseAdKind kind) {
  switch (kind) {
    case HouseAdKind::Interstitial:
      return "Interstitial";
    case HouseAdKind::FullScreen:
      return "FullScreen";
    case HouseAdKind::Opening:
      return "Opening";
    case HouseAdKind::Rewarded:
      return "Rewarded";
  }
  return "";
}

host::Node* HouseAdsView::overlay(HouseAdKind kind) const {
  switch (kind) {
    case HouseAdKind::Interstitial:
      return interstitial.get();
    case HouseAdKind::FullScreen:
      return fullScreen.get();
    case HouseAdKind::Opening:
      return opening.get();
    case HouseAdKind::Rewarded:
      return rewarded.get();
  }
  return nullptr;
}

void HouseAdsView::Wire(host::Node* overlayNode, const char* button, std::function<void()> action) {
  host::Node* n = overlayNode ? overlayNode->findDeep(button) : nullptr;
  auto* b = n ? n->getComponent<host::ui::Button>() : nullptr;
  if (b) b->onClick.add(std::move(action));
}

void HouseAdsView::onCreated() {
  host::Weak<HouseAdsView> self(this);
  auto closeAs = [self](bool finished) {
    return [self, finished] {
      if (HouseAdsView* v = self.get()) v->Close(finished);
    };
  };
  Wire(interstitial.get(), "m_close", closeAs(true));
  Wire(interstitial.get(), "m_play", closeAs(true));
  for (host::Node* n : {fullScreen.get(), rewarded.get(), opening.get()}) {
    Wire(n, "m_skip", closeAs(false));
    Wire(n, "m_close", closeAs(true));
  }
}

void HouseAdsView::Open(HouseAdKind kind, float seconds, Ended ended) {
  if (m_open) Close(false);
  host::Node* n = overlay(kind);
  if (!n) {
    if (ended) ended(false);
    return;
  }
  m_open = true;
  m_kind = kind;
  m_remaining = kind == HouseAdKind::Interstitial ? 0 : seconds;
  m_ended = std::move(ended);
  n->setActive(true);
  n->setAsLastSibling();
  Refresh();
}

void HouseAdsView::Close(bool finished) {
  if (!m_open) return;
  m_open = false;
  if (host::Node* n = overlay(m_kind)) n->setActive(false);
  // Taken before it runs: the handler may open the next ad at once.
  Ended ended = std::move(m_ended);
  m_ended = nullptr;
  if (ended) ended(finished);
}

void HouseAdsView::Refresh() {
  host::Node* n = overlay(m_kind);
  if (!n || m_kind == HouseAdKind::Interstitial) return;
  const int secs = static_cast<int>(std::ceil(m_remaining));
  const bool over = m_remaining <= 0;
  switch (m_kind) {
    case HouseAdKind::Rewarded:
      setText(n, "m_countdown", over ? "奖励已获得" : std::to_string(secs) + "秒后获得奖励");
      break;
    case HouseAdKind::FullScreen:
    case HouseAdKind::Opening:
      setText(n, "m_countdown", std::to_string(secs) + "秒");
      break;
    case HouseAdKind::Interstitial:
      break;
  }
  if (m_kind != HouseAdKind::Opening) {
    setShown(n, "m_skip", !over);
    setShown(n, "m_close", over);
  }
}

void HouseAdsView::update() {
  if (!m_open || m_kind == HouseAdKind::Interstitial || m_remaining <= 0) return;
  m_remaining -= host::time().unscaledDeltaTime;
  if (m_remaining < 0) m_remaining = 0;
  Refresh();
  if (m_kind == HouseAdKind::Opening && m_remaining <= 0) Close(true);
}

void HouseAdsView::ShowBanner(BannerAdPosition position) {
  host::Node* b = banner.get();
  if (!b) return;
  host::ui::Rect& r = host::ui::rectOf(*b);
  const bool top = position == BannerAdPosition::Top || position == BannerAdPosition::TopLeft ||
                   position == BannerAdPosition::TopRight;
  const float y = top ? 1.f : 0.f;
  float x0 = 0, x1 = 1;
  if (position == BannerAdPosition::TopLeft || position == BannerAdPosition::BottomLeft) x1 = 0;
  if (position == BannerAdPosition::TopRight || position == BannerAdPosition::BottomRight) x0 = x1 = 1;
  r.setAnchors({x0, y}, {x1, y});
  const bool corner = x0 == x1;
  r.setPivot({corner ? x0 : 0.5f, y});
  r.setSizeDelta({corner ? 600.f : 0.f, 120});
  r.setAnchoredPosition({0, 0});
  b->setActive(true);
}

void HouseAdsView::HideBanner() {
  if (host::Node* b = banner.get()) b->setActive(false);
}

bool HouseAdsView::BannerShown() const { return banner && banner->activeSelf(); }
