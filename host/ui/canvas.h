#pragma once
// The canvas: the root of a UI tree, scaled from the 750 × 1334 reference screen to the screen.
//
// The scale keeps the whole reference area visible: scale = min(screen width / 750, screen height / 1334). On a
// screen taller than the reference (1080 × 2340) the width is matched and the canvas is taller than 1334 UI units;
// on a wider one the height is matched. The canvas node's Rect is sized to the canvas every time it is asked,
// so pages that stretch over it fill the screen.

#include <optional>
#include <vector>

#include "host/core/component.h"
#include "host/core/reference_screen.h"
#include "host/ui/kinds.h"
#include "host/ui/rect.h"

namespace host::ui {

/// The reference screen (host/core/reference_screen.h) in UI units.
inline constexpr Vec2 kReferenceResolution{kReferenceWidth, kReferenceHeight};

/// The screen (or window drawable) in pixels, as the UI sees it. The renderer or the app sets it.
Vec2 screenSize();
void setScreenSize(Vec2 pixels);

class Canvas : public Component {
 public:
  static constexpr uint32_t kKindTag = kKindCanvas;
  Canvas() { addKindTags(kKindTag); }
  struct Scaling {
    float scale = 1;  // screen pixels per UI unit
    Vec2 size{0};     // canvas size in UI units
  };
  /// The scaling for a screen area of `pixels`.
  static Scaling scalingFor(Vec2 pixels, Vec2 reference = kReferenceResolution);

  /// Where on the screen the canvas sits, in pixels (the whole screen unless set).
  Box screenArea() const;
  void setScreenArea(std::optional<Box> pixels) { m_area = pixels; }
  float scale() const { return scalingFor({screenArea().w, screenArea().h}, m_reference).scale; }
  /// Size in UI units.
  Vec2 size() const { return scalingFor({screenArea().w, screenArea().h}, m_reference).size; }
  Vec2 referenceResolution() const { return m_reference; }
  void setReferenceResolution(Vec2 r) { m_reference = r; }

  /// Canvases draw in ascending sort order (equal orders: the order they were enabled); events go to the top one.
  int sortOrder() const { return m_sortOrder; }
  void setSortOrder(int order);

  /// Enabled canvases in drawing order.
  static const std::vector<Canvas*>& all();

  void onCreated() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroyed() override;

 private:
  Vec2 m_reference = kReferenceResolution;
  std::optional<Box> m_area;
  int m_sortOrder = 0;
};

}  // namespace host::ui
