#include "host/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "host/core/node.h"

namespace host::ui {

namespace {

// Children a layout places: active, with a rectangle.
std::vector<Rect*> placedChildren(Node* n) {
  std::vector<Rect*> out;
  for (auto& c : n->children())
    if (c->activeSelf())
      if (Rect* r = c->getTagged<Rect>()) out.push_back(r);
  return out;
}

float alignFraction(int index) { return index == 0 ? 0.0f : index == 1 ? 0.5f : 1.0f; }

// Puts a child's top-left corner at (x, y) below-right of the group's top-left corner, keeping `size`.
void placeTopLeft(Rect& child, float x, float y, Vec2 size) {
  child.setAnchors({0, 1}, {0, 1});
  child.setSizeDelta(size);
  const Vec2 p = child.pivot();
  child.setAnchoredPosition({x + size.x * p.x, -(y + size.y * (1 - p.y))});
}

}  // namespace

void LinearLayout::layoutNow() {
  Rect* self = node()->getTagged<Rect>();
  if (!self) return;
  const auto children = placedChildren(node());
  std::vector<Vec2> sizes;
  float along = 0, across = 0;
  for (Rect* r : children) {
    sizes.push_back(r->size());
    along += horizontalAxis ? sizes.back().x : sizes.back().y;
    across = std::max(across, horizontalAxis ? sizes.back().y : sizes.back().x);
  }
  if (!children.empty()) along += spacing * static_cast<float>(children.size() - 1);
  if (fitContent) {
    Vec2 s = self->size();
    if (horizontalAxis)
      s.x = padding.left + along + padding.right;
    else
      s.y = padding.top + along + padding.bottom;
    self->setSize(s);
  }
  const Vec2 size = self->size();
  const Vec2 avail{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
  const float fx = alignFraction(static_cast<int>(childAlignment) % 3);
  const float fy = alignFraction(static_cast<int>(childAlignment) / 3);
  float pen = horizontalAxis ? padding.left + (avail.x - along) * fx : padding.top + (avail.y - along) * fy;
  for (size_t i = 0; i < children.size(); ++i) {
    const Vec2 s = sizes[i];
    if (horizontalAxis) {
      placeTopLeft(*children[i], pen, padding.top + (avail.y - s.y) * fy, s);
      pen += s.x + spacing;
    } else {
      placeTopLeft(*children[i], padding.left + (avail.x - s.x) * fx, pen, s);
      pen += s.y + spacing;
    }
  }
}

void GridLayout::layoutNow() {
  Rect* self = node()->getTagged<Rect>();
  if (!self) return;
  const auto children = placedChildren(node());
  Vec2 size = self->size();
  const float availX = size.x - padding.left - padding.right;
  int cols = columns;
  if (cols <= 0)
    cols = std::max(1, static_cast<int>(std::floor((availX + cellSpacing.x) / (cellSize.x + cellSpacing.x))));
  const int n = static_cast<int>(children.size());
  const int usedCols = std::max(1, std::min(cols, n));
  const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  const float gridW = usedCols * cellSize.x + (usedCols - 1) * cellSpacing.x;
  const float gridH = rows == 0 ? 0 : rows * cellSize.y + (rows - 1) * cellSpacing.y;
  if (fitContent) {
    size.y = padding.top + gridH + padding.bottom;
    self->setSize(size);
  }
  const float availY = size.y - padding.top - padding.bottom;
  const float x0 = padding.left + (availX - gridW) * alignFraction(static_cast<int>(childAlignment) % 3);
  const float y0 = padding.top + (availY - gridH) * alignFraction(static_cast<int>(childAlignment) / 3);
  for (int i = 0; i < n; ++i) {
    const int r = i / cols, c = i % cols;
    placeTopLeft(*children[i], x0 + c * (cellSize.x + cellSpacing.x), y0 + r * (cellSize.y + cellSpacing.y), cellSize);
  }
}

}  // namespace host::ui
