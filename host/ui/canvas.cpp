#include "host/ui/canvas.h"

#include <algorithm>

#include "host/core/node.h"

namespace host::ui {
namespace {
thread_local Vec2 g_screen = kReferenceResolution;  // per thread, as the engine whose screen it is
thread_local std::vector<Canvas*> g_canvases;  // enabled, in drawing order
}  // namespace

Vec2 screenSize() { return g_screen; }
void setScreenSize(Vec2 pixels) { g_screen = glm::max(pixels, Vec2(1)); }

Canvas::Scaling Canvas::scalingFor(Vec2 pixels, Vec2 reference) {
  Scaling s;
  s.scale = std::min(pixels.x / reference.x, pixels.y / reference.y);
  if (s.scale <= 0) s.scale = 1;
  s.size = pixels / s.scale;
  return s;
}

Box Canvas::screenArea() const {
  if (m_area) return *m_area;
  return {0, 0, g_screen.x, g_screen.y};
}

const std::vector<Canvas*>& Canvas::all() { return g_canvases; }

void Canvas::setSortOrder(int order) {
  m_sortOrder = order;
  if (std::find(g_canvases.begin(), g_canvases.end(), this) == g_canvases.end()) return;
  std::stable_sort(g_canvases.begin(), g_canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->m_sortOrder < b->m_sortOrder; });
}

void Canvas::onCreated() { rectOf(*node()); }

void Canvas::onEnable() {
  if (std::find(g_canvases.begin(), g_canvases.end(), this) == g_canvases.end()) g_canvases.push_back(this);
  setSortOrder(m_sortOrder);
}

void Canvas::onDisable() { std::erase(g_canvases, this); }
void Canvas::onDestroyed() { std::erase(g_canvases, this); }

}  // namespace host::ui
