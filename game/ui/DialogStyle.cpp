#include "game/ui/DialogStyle.h"

#include "host/core/node.h"
#include "host/tween/tween.h"
#include "host/ui/graphic.h"

namespace DialogStyle {

namespace {
// Remembers a backdrop's full colour across fades.
class BackdropColor : public host::Component {
 public:
  host::Color color{0, 0, 0, 0};
};
}  // namespace

void PopIn(host::Node* panel, host::Node* backdrop) {
  if (panel) {
    host::tween::killTweens(panel);
    panel->setLocalScale(host::Vec3(0));
    host::tween::scaleTo(panel, host::Vec3(1), kPopInSeconds)
        .setEase(host::tween::Ease::OutQuint)
        .setRealTime(true)
        .exclusive();
  }
  auto* image = backdrop ? backdrop->getComponent<host::ui::Image>() : nullptr;
  if (!image) return;
  // The backdrop's colour as the template set it is where every fade ends.
  auto* full = backdrop->getComponent<BackdropColor>();
  if (!full) {
    full = backdrop->addComponent<BackdropColor>();
    full->color = image->color();
  }
  const host::Color c = full->color;
  host::tween::killTweens(image);
  image->setColor({c.r, c.g, c.b, 0});
  host::Weak<host::ui::Image> weak(image);
  host::tween::valueTo(
      0, c.a, kFadeSeconds,
      [weak, c](float a) {
        if (host::ui::Image* i = weak.get()) i->setColor({c.r, c.g, c.b, a});
      },
      image)
      .setRealTime(true);
}

}  // namespace DialogStyle
