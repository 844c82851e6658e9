#include "game/ui/TipView.h"

#include <algorithm>

#include "host/core/log.h"
#include "host/tween/tween.h"
#include "host/ui/graphic.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"

namespace {

// Room around the text inside a tip's pill, UI units.
constexpr float kPadX = 36;
constexpr float kPadY = 18;

// Copies a tip template: its node, rectangle, background image and texts, children included.
host::Node* CopyTip(const host::Node& from, host::Node* parent) {
  host::Node* to = parent->createChild(from.name());
  to->setActive(from.activeSelf());
  to->setLocalScale(from.localScale());
  to->setLocalRotation(from.localRotation());
  if (auto* r = from.getComponent<host::ui::Rect>()) {
    host::ui::Rect& c = host::ui::rectOf(*to);
    c.setAnchors(r->anchorMin(), r->anchorMax());
    c.setPivot(r->pivot());
    c.setAnchoredPosition(r->anchoredPosition());
    c.setSizeDelta(r->sizeDelta());
  }
  if (auto* img = from.getComponent<host::ui::Image>()) {
    auto* c = to->addComponent<host::ui::Image>();
    c->setColor(img->color());
    c->setSprite(img->sprite());
    c->setShape(img->shape());
    c->setCornerRadius(img->cornerRadius());
    c->setRaycastTarget(img->raycastTarget());
  }
  if (auto* txt = from.getComponent<host::ui::Text>()) {
    auto* c = to->addComponent<host::ui::Text>();
    c->setColor(txt->color());
    c->setFontSize(txt->fontSize());
    c->setAlignment(txt->alignment());
    c->setWrap(txt->wrap());
    c->setFace(txt->face());
    c->setLineSpacing(txt->lineSpacing());
    c->setRichText(txt->richText());
    c->setRaycastTarget(txt->raycastTarget());
    c->setText(txt->text());
  }
  for (const auto& child : from.children()) CopyTip(*child, to);
  return to;
}

}  // namespace

void TipView::start() { Prepare(); }

void TipView::Prepare() {
  if (m_prepared) return;
  m_prepared = true;
  for (host::Node* n : {error.get(), log.get(), wanted.get()})
    if (n) n->setActive(false);
  rect = host::Weak<host::ui::Rect>(&host::ui::rectOf(*node()));
}

host::Node* TipView::MakeTip(int type) {
  auto& idle = textDic[type];
  while (!idle.empty()) {
    host::Weak<host::Node> tip = idle.front();
    idle.erase(idle.begin());
    if (tip.live()) return tip.get();
  }
  host::Node* proto = type == 3 ? wanted.get() : type == 2 ? log.get() : type == 1 ? error.get() : nullptr;
  if (!proto) return nullptr;
  host::Node* tip = CopyTip(*proto, node());
  tip->setLocalScale(host::Vec3(1));
  return tip;
}

void TipView::ShowTips(const std::string& text, int type, float startY) {
  if (type < 1 || type > 3) {
    host::logError("没有配置tips类型:" + std::to_string(type));
    return;
  }
  Prepare();  // a tip asked for before the widget's first frame
  host::Node* tip = MakeTip(type);
  if (!tip) {
    host::logError("没有配置tips类型:" + std::to_string(type));
    return;
  }
  tip->setActive(true);
  // The pill grows with its text (up to the widget's width); the text fills the pill.
  if (auto* label = tip->getComponentInChildren<host::ui::Text>()) {
    label->setText(text);
    if (label->node() != tip) {
      const float maxWidth = std::max(200.0f, host::ui::rectOf(*node()).size().x - 80);
      label->setWrap(false);
      const host::Vec2 words = label->preferredSize();
      host::ui::rectOf(*label->node()).fillParent();
      host::ui::rectOf(*tip).setSize({std::min(words.x + 2 * kPadX, maxWidth), words.y + 2 * kPadY});
    }
  }
  host::ui::Rect& r = host::ui::rectOf(*tip);
  r.setAnchoredPosition({0, startY});
  host::Weak<TipView> self(this);
  host::Weak<host::Node> weakTip(tip);
  host::tween::anchoredPositionTo(&r, {0, startY + kRise}, kRiseSeconds)
      .setRealTime(true)
      .onComplete([self, weakTip, type] {
        if (self && weakTip) self->Recycle(type, weakTip.get());
      });
  node()->setAsLastSibling();
}

void TipView::Recycle(int type, host::Node* tip) {
  tip->setActive(false);
  auto& idle = textDic[type];
  std::erase_if(idle, [](const host::Weak<host::Node>& t) { return !t.live(); });
  if (static_cast<int>(idle.size()) < maxTipsCount)
    idle.emplace_back(tip);
  else
    tip->destroy();
}
