#include "game/ui/Widgets.h"

#include <cmath>
#include <cstdio>

#include "game/audio/MusicName.h"
#include "game/audio/SoundMgr.h"
#include "game/flow/GameMgr.h"
#include "game/platform/PlatHelper.h"
#include "game/resources/ResourceHost.h"
#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"

void TweenBase::centrePivot() {
  host::ui::Rect* r = node()->getComponent<host::ui::Rect>();
  if (!r) return;
  const host::Vec2 centre(0.5f);
  // The corners stay: the anchored position follows the pivot across the rectangle.
  r->setAnchoredPosition(r->anchoredPosition() + r->sizeDelta() * (centre - r->pivot()));
  r->setPivot(centre);
}

// ---- ButtonScale ----------------------------------------------------------------------------------------------------

void ButtonScale::start() {
  rect = host::Weak<host::ui::Rect>(node()->getComponent<host::ui::Rect>());
  if (isSetPoint) centrePivot();
  initScale = node()->localScale();
}

void ButtonScale::MouseDown() {
  if (isDown) return;
  isDown = true;
  scaleTween.kill();
  node()->setLocalScale(initScale);
  scaleTween = host::tween::scaleTo(node(), toScale, 0.2f).setRealTime(isUpdate);
}

void ButtonScale::MouseUp() {
  if (!isDown) return;
  isDown = false;
  scaleTween.kill();
  scaleTween = host::tween::scaleTo(node(), initScale, 0.1f).setRealTime(isUpdate);
}

// ---- TweenScale -----------------------------------------------------------------------------------------------------

void TweenScale::start() {
  if (isSetPoint) centrePivot();
  if (autoPlay) Play();
}

void TweenScale::Play() {
  node()->setLocalScale(initScale);
  host::tween::scaleTo(node(), toScale, duration).setEase(ease).setRealTime(true);
}

// ---- ButtonAudio ----------------------------------------------------------------------------------------------------

void ButtonAudio::start() {
  host::ui::Button* button = node()->getComponent<host::ui::Button>();
  if (!button) return;
  host::Weak<ButtonAudio> self(this);
  button->onClick.add([self] {
    ButtonAudio* me = self.get();
    SoundMgr* sound = SoundMgr::Instance();
    if (!me || !sound) return;
    sound->PlaySound(me->clip.empty() ? MusicName::click : me->clip, 1);
  });
}

// ---- TopOffect ------------------------------------------------------------------------------------------------------

void TopOffect::start() {
  if (!PlatHelper::ins()->isLiuHai) return;
  host::ui::Rect* r = node()->getComponent<host::ui::Rect>();
  if (!r) return;
  r->setAnchoredPosition(r->anchoredPosition() + (isHor ? host::Vec2(offect, 0) : host::Vec2(0, -offect)));
}

// ---- HideByPlat -----------------------------------------------------------------------------------------------------

void HideByPlat::start() {
  bool show = false;
  const GameMgr* flow = GameMgr::Instance();
  switch (flow ? flow->gameConfig.plat : ResourceHost::config->plat) {
    case Plat::Win:
      show = editer;
      break;
    case Plat::IOS:
      show = ios;
      break;
    case Plat::Android:
      show = android;
      break;
    case Plat::douyin:
      show = douYin;
      break;
    default:
      return;  // a platform the widget does not know leaves the node as the template made it
  }
  node()->setActive(show);
}

// ---- FPSDisplay -----------------------------------------------------------------------------------------------------

void FPSDisplay::onCreated() {
  if (FPSDisplay* kept = sKept.get(); kept && kept != this) {
    node()->destroy();  // the copy a reloaded scene brought: the kept counter goes on
    return;
  }
  sKept = host::Weak<FPSDisplay>(this);
}

void FPSDisplay::start() {
  if (sKept.get() != this) return;
  host::engine().markPersistent(node());
  host::Node* label = node()->find("label");
  if (!label) label = host::engine().createNode("label", node());
  host::ui::Rect* r = &host::ui::rectOf(*label);
  host::ui::Text* text = label->getComponent<host::ui::Text>();
  if (!text) text = label->addComponent<host::ui::Text>();
  rect = host::Weak<host::ui::Rect>(r);
  style = host::Weak<host::ui::Text>(text);
  // Whole pixels, as the screen gives them; the canvas turns them into UI units.
  const host::Vec2 screen = host::ui::screenSize();
  const int w = int(screen.x), h = int(screen.y);
  const host::ui::Canvas* canvas = node()->getComponentInParent<host::ui::Canvas>();
  const float scale = canvas && canvas->scale() > 0 ? canvas->scale() : 1;
  r->setAnchors(host::Vec2(0, 1), host::Vec2(0, 1));
  r->setPivot(host::Vec2(0, 1));
  r->setAnchoredPosition(host::Vec2(0));
  r->setSizeDelta(host::Vec2(float(w), float(h * 2 / 100)) / scale);
  text->setFontSize(float(h * 6 / 100) / scale);
  text->setAlignment(host::ui::TextAnchor::UpperLeft);
  text->setWrap(false);
  text->setRaycastTarget(false);
  text->setText(Label());
}

void FPSDisplay::update() {
  Measure(host::time().unscaledDeltaTime);
  if (host::ui::Text* text = style.get()) {
    text->setText(Label());
    text->setColor(LabelColor());
  }
}

void FPSDisplay::onDestroyed() {
  if (sKept.get() == this) sKept->reset();
}

void FPSDisplay::Measure(float unscaledDeltaTime) {
  if (unscaledDeltaTime <= 0) return;
  if (deltaTime <= 0)
    deltaTime = unscaledDeltaTime;
  else
    deltaTime += (unscaledDeltaTime - deltaTime) * 0.1f;
}

std::string FPSDisplay::Label() const {
  if (deltaTime <= 0) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", deltaTime * 1000.0f, 1.0f / deltaTime);
  return text;
}

host::Color FPSDisplay::LabelColor() const {
  if (deltaTime <= 0) return kGreen;
  // The rate as the label shows it (whole frames per second), so a label of "60 fps" is never yellow.
  const float fps = std::round(1.0f / deltaTime);
  if (fps >= 60) return kGreen;
  if (fps >= 50) return kYellow;
  if (fps >= 30) return kOrange;
  return kRed;
}
