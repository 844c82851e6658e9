#pragma once
// UI rectangles. Every UI node carries a Rect: where it sits inside its parent's rectangle.
//
// Units are UI units of the canvas (750 × 1334 on the reference screen), x right and y up. A rectangle is placed by
// its anchors (fractions of the parent's rectangle, min and max), its pivot (the point, as a fraction of its own
// size, that anchoredPosition places and that scaling turns about), its anchoredPosition (pivot relative to the
// anchor point) and its sizeDelta (size beyond the anchors' span). offsetMin / offsetMax are the same
// placement told as the distances of its corners from the anchor corners.
//
// The node's local scale (x, y) scales the rectangle about its pivot and everything under it; the node's local
// position is not used by UI nodes (placement is the Rect's alone), its z rotation turns the drawn quads.

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/ui/kinds.h"

namespace host {
class Node;
}

namespace host::ui {

/// An axis-aligned rectangle: x, y is the bottom-left corner.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + w, y + h}; }
  Vec2 center() const { return {x + w / 2, y + h / 2}; }
  /// The overlap of two boxes (zero size when they do not meet).
  Box intersect(const Box& o) const;
};

/// How a rectangle's own coordinates (origin at its bottom-left, UI units) map to screen pixels.
struct Frame {
  Vec2 origin{0};  // screen pixel of the rectangle's bottom-left corner
  Vec2 scale{1};   // screen pixels per UI unit along x and y
  Vec2 apply(Vec2 local) const { return origin + local * scale; }
  Vec2 inverse(Vec2 screen) const { return (screen - origin) / scale; }
};

class Rect : public Component {
 public:
  static constexpr uint32_t kKindTag = kKindRect;
  Rect() { addKindTags(kKindTag); }
  Vec2 anchorMin() const { return m_anchorMin; }
  Vec2 anchorMax() const { return m_anchorMax; }
  Vec2 pivot() const { return m_pivot; }
  Vec2 anchoredPosition() const { return m_anchoredPosition; }
  Vec2 sizeDelta() const { return m_sizeDelta; }
  void setAnchorMin(Vec2 v) { m_anchorMin = v; }
  void setAnchorMax(Vec2 v) { m_anchorMax = v; }
  void setAnchors(Vec2 min, Vec2 max) {
    m_anchorMin = min;
    m_anchorMax = max;
  }
  /// Moves the pivot; anchoredPosition stays, so the rectangle moves by the pivot's shift.
  void setPivot(Vec2 v) { m_pivot = v; }
  void setAnchoredPosition(Vec2 v) { m_anchoredPosition = v; }
  void setSizeDelta(Vec2 v) { m_sizeDelta = v; }

  /// Lower-left corner relative to the lower-left anchor.
  Vec2 offsetMin() const { return m_anchoredPosition - m_sizeDelta * m_pivot; }
  /// Upper-right corner relative to the upper-right anchor.
  Vec2 offsetMax() const { return m_anchoredPosition + m_sizeDelta * (Vec2(1) - m_pivot); }
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);

  /// Stretches over the whole parent (anchors 0..1, offsets 0).
  void fillParent();
  /// Anchors and pivot at one point with a fixed size, placed at `position` from the anchor.
  void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = Vec2(0.5f));

  /// Size in UI units, from the parent's size and this placement.
  Vec2 size() const;
  /// Sets the size along both axes whatever the anchors (sizeDelta absorbs the anchors' span).
  void setSize(Vec2 size);
  /// The rectangle relative to its own pivot: x = −pivot.x × width (the space children and layouts think in).
  Box localRect() const;
  /// The rectangle in its parent's coordinates (origin at the parent's bottom-left corner), before scaling.
  Box boxInParent(Vec2 parentSize) const;

  /// Screen-pixel mapping of this rectangle, walking up to its canvas (fresh: reflects changes made this frame).
  Frame frame() const;
  /// The rectangle on screen, in pixels (bottom-left origin).
  Box screenBox() const;

  /// The Rect of the parent node, or nullptr at a UI root.
  Rect* parentRect() const;

  /// The frame of a child from its parent's frame and size (used by layout passes walking down the tree).
  static Frame childFrame(const Frame& parent, Vec2 parentSize, const Rect& child, Vec2 childScale);

 private:
  Vec2 m_anchorMin{0.5f};
  Vec2 m_anchorMax{0.5f};
  Vec2 m_pivot{0.5f};
  Vec2 m_anchoredPosition{0};
  Vec2 m_sizeDelta{100, 100};
};

/// The node's Rect, added when it has none (UI nodes made in code).
Rect& rectOf(Node& node);

}  // namespace host::ui
