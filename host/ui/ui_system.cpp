#include "host/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "host/core/node.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"
#include "host/ui/font.h"
#include "host/ui/layout.h"

namespace host::ui {

namespace {

struct WalkState {
  Frame frame;
  Vec2 size{0};
  float canvasScale = 1;
  std::optional<Box> clip;
  float rotation = 0;
};

Box boxOf(const Frame& f, Vec2 size) {
  const Vec2 a = f.apply({0, 0}), b = f.apply(size);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

float zDegrees(const Quat& q) {
  if (q == Quat(1, 0, 0, 0)) return 0;
  float z = quatToEuler(q).z;
  return z > 180 ? z - 360 : z;
}

// Depth first, parents before children, children in sibling order; inactive nodes and nodes without a Rect end
// their branch.
template <class Fn>
void walkNode(Node* n, const WalkState& w, Fn& fn) {
  fn(n, w);
  WalkState inner = w;
  if (n->getTagged<Clip>()) {
    const Box b = boxOf(w.frame, w.size);
    inner.clip = w.clip ? w.clip->intersect(b) : b;
  }
  for (size_t i = 0; i < n->childCount(); ++i) {
    Node* child = n->child(i);
    if (!child->activeSelf() || child->destroyRequested()) continue;
    Rect* r = child->getTagged<Rect>();
    if (!r) continue;
    WalkState cw = inner;
    const Box inParent = r->boxInParent(w.size);
    cw.frame = Rect::childFrame(w.frame, w.size, *r, Vec2(child->localScale()));
    cw.size = {inParent.w, inParent.h};
    cw.rotation = w.rotation + zDegrees(child->localRotation());
    walkNode(child, cw, fn);
  }
}

template <class Fn>
void walkCanvases(Fn fn) {
  const std::vector<Canvas*> canvases = Canvas::all();
  for (Canvas* c : canvases) {
    Node* n = c->node();
    if (!n || !n->activeInHierarchy() || !c->activeAndEnabled()) continue;
    const Rect* r = n->getTagged<Rect>();
    if (!r || r->parentRect()) continue;  // a canvas inside another UI tree is drawn by that tree
    WalkState w;
    w.frame = r->frame();
    w.size = c->size();
    w.canvasScale = c->scale();
    walkNode(n, w, fn);
  }
}

}  // namespace

Node* findHandler(Node* start, unsigned kind) {
  for (Node* n = start; n; n = n->parent())
    for (auto& comp : n->components())
      if (auto* l = dynamic_cast<PointerListener*>(comp.get());
          l && (l->pointerEvents() & kind) && comp->activeAndEnabled() && !comp->destroyRequested())
        return n;
  return nullptr;
}

UiSystem::UiSystem(Engine& engine) : m_engine(&engine) {}

UiSystem::~UiSystem() {
  if (m_textures) {
    for (render::TextureHandle t : m_atlasTextures)
      if (t) m_textures->destroy(t);
    for (auto& [key, t] : m_masks) m_textures->destroy(t);
  }
}

void UiSystem::setSelected(Node* node) { m_selected = node; }

void UiSystem::applyLayouts() {
  walkCanvases([](Node* n, const WalkState&) {
    for (auto& comp : n->components())
      if ((comp->kindTags() & kKindLayoutGroup) && comp->activeAndEnabled())
        static_cast<LayoutGroup*>(comp.get())->layoutNow();
  });
}

void UiSystem::collectTargets() {
  m_targets.clear();
  walkCanvases([this](Node* n, const WalkState& w) {
    for (auto& comp : n->components())
      if (comp->kindTags() & kKindGraphic)
        if (auto* g = static_cast<Graphic*>(comp.get()); g->raycastTarget() && comp->activeAndEnabled())
          m_targets.push_back({g, boxOf(w.frame, w.size), w.clip});
  });
}

Node* UiSystem::raycast(Vec2 p) {
  collectTargets();
  for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
    if (it->box.contains(p) && (!it->clip || it->clip->contains(p))) return it->graphic->node();
  return nullptr;
}

void UiSystem::send(Node* target, unsigned kind, PointerEvent& e) {
  if (!target) return;
  std::vector<Weak<Component>> listeners;
  for (auto& comp : target->components())
    if (auto* l = dynamic_cast<PointerListener*>(comp.get()); l && (l->pointerEvents() & kind))
      listeners.emplace_back(comp.get());
  for (auto& w : listeners) {
    Component* c = w.get();
    if (!c || !c->activeAndEnabled() || c->destroyRequested()) continue;
    auto* l = dynamic_cast<PointerListener*>(c);
    switch (kind) {
      case kPointerDown:
        l->onPointerDown(e);
        break;
      case kPointerUp:
        l->onPointerUp(e);
        break;
      case kPointerClick:
        l->onPointerClick(e);
        break;
      case kInitializeDrag:
        l->onInitializeDrag(e);
        break;
      case kBeginDrag:
        l->onBeginDrag(e);
        break;
      case kDrag:
        l->onDrag(e);
        break;
      case kEndDrag:
        l->onEndDrag(e);
        break;
      default:
        break;
    }
  }
}

void UiSystem::onUiEvents() {
  m_input = m_source ? m_source() : PointerInput{};
  if (m_releaseSeen) {
    m_consumed = false;
    m_releaseSeen = false;
  }
  applyLayouts();
  const Vec2 pos = m_input.position;
  // The canvases are walked for a hit only while the pointer is pressed, moving or released.
  const bool active = m_input.wentDown || m_input.wentUp || m_input.held || pos != m_lastHover;
  m_lastHover = pos;
  Node* hit = active ? raycast(pos) : m_hoverHit.get();
  m_hoverHit = hit;
  m_over = hit != nullptr;

  if (m_input.wentDown) {
    if (m_pressing) {  // a press never released (lost focus): end it quietly
      m_pressing = false;
    }
    m_pressing = true;
    m_consumed = hit != nullptr;
    m_press = PointerEvent{};
    m_press.position = m_press.pressPosition = pos;
    m_press.hit = hit;
    // Selection: a press away from the selected control (on nothing, or on a control that is not selectable)
    // clears it; a selectable's own down handler then selects it when interactable.
    Node* selectable = nullptr;
    for (Node* n = hit; n && !selectable; n = n->parent())
      if (auto* s = n->getComponent<Selectable>(); s && s->activeAndEnabled()) selectable = n;
    if (selectable != m_selected.get()) m_selected.reset();
    Node* down = findHandler(hit, kPointerDown);
    Node* click = findHandler(hit, kPointerClick);
    if (!down) down = click;
    m_pressTarget = down;
    m_clickTarget = click;
    m_dragTarget = findHandler(hit, kAnyDrag);
    m_eligibleForClick = true;
    m_press.pressed = down;
    // Every handler may destroy any node at once, the ones this press found included: after each send they are
    // looked up again through their weak references.
    if (Node* init = findHandler(hit, kInitializeDrag)) send(init, kInitializeDrag, m_press);
    send(m_pressTarget.get(), kPointerDown, m_press);
    m_lastPosition = pos;
  }

  if (m_pressing && (m_input.held || m_input.wentUp)) {
    m_press.position = pos;
    m_press.delta = pos - m_lastPosition;
    Node* drag = m_dragTarget.get();
    if (!m_press.dragging && drag && glm::length(pos - m_press.pressPosition) >= dragThreshold) {
      m_press.dragging = true;
      send(drag, kBeginDrag, m_press);
      if (m_pressTarget.get() != drag) {
        send(m_pressTarget.get(), kPointerUp, m_press);
        m_pressTarget.reset();
        m_eligibleForClick = false;
      }
    }
    drag = m_dragTarget.get();
    if (m_press.dragging && drag && m_press.delta != Vec2(0)) send(drag, kDrag, m_press);
    m_lastPosition = pos;
  }

  if (m_input.wentUp && m_pressing) {
    m_press.position = pos;
    m_press.hit = hit;
    Node* pressTarget = m_pressTarget.get();
    send(pressTarget, kPointerUp, m_press);
    Node* click = findHandler(m_press.hit.get(), kPointerClick);
    if (m_eligibleForClick && pressTarget && click && click == m_clickTarget.get()) send(click, kPointerClick, m_press);
    if (m_press.dragging) send(m_dragTarget.get(), kEndDrag, m_press);
    m_press.dragging = false;
    m_pressing = false;
    m_releaseSeen = true;
  }
}

void UiSystem::paint(render::UiBatch& batch) {
  applyLayouts();
  walkCanvases([&](Node* n, const WalkState& w) {
    for (auto& comp : n->components()) {
      if (!(comp->kindTags() & kKindGraphic) || !comp->activeAndEnabled()) continue;
      auto* g = static_cast<Graphic*>(comp.get());
      DrawContext ctx;
      ctx.batch = &batch;
      ctx.system = this;
      ctx.frame = w.frame;
      ctx.size = w.size;
      ctx.canvasScale = w.canvasScale;
      ctx.clip = w.clip;
      ctx.rotation = w.rotation;
      g->draw(ctx);
    }
  });
}

render::TextureHandle UiSystem::atlasTexture(int page) {
  Fonts& fonts = Fonts::shared();
  if (!m_textures || page < 0 || page >= fonts.pageCount()) return 0;
  if (m_atlasTextures.size() <= static_cast<size_t>(page)) m_atlasTextures.resize(page + 1, 0);
  const AtlasPage& p = fonts.pages()[page];
  render::TextureHandle& t = m_atlasTextures[page];
  if (!t) {
    t = m_textures->create(Fonts::kAtlasSize, Fonts::kAtlasSize, render::PixelFormat::A8, p.pixels.data());
    fonts.clearDirty(page);
  } else if (p.dirtyBottom > p.dirtyTop) {
    m_textures->update(t, {0, p.dirtyTop, Fonts::kAtlasSize, p.dirtyBottom - p.dirtyTop},
                       p.pixels.data() + static_cast<size_t>(p.dirtyTop) * Fonts::kAtlasSize);
    fonts.clearDirty(page);
  }
  return t;
}

render::TextureHandle UiSystem::radialMask(int w, int h, float radius, float amount, int origin) {
  if (!m_textures || w <= 0 || h <= 0) return 0;
  w = std::min(w, 1024);
  h = std::min(h, 1024);
  const int steps = static_cast<int>(std::lround(std::clamp(amount, 0.0f, 1.0f) * 360));
  const int r = static_cast<int>(std::lround(radius));
  const uint64_t key = (static_cast<uint64_t>(w) << 44) | (static_cast<uint64_t>(h) << 32) |
                       (static_cast<uint64_t>(r & 0xFFF) << 20) | (static_cast<uint64_t>(steps) << 4) |
                       static_cast<uint64_t>(origin & 0xF);
  if (auto it = m_masks.find(key); it != m_masks.end()) return it->second;
  // Coverage of the rounded shape (signed distance), cut to the swept angle clockwise from the origin edge.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  const float cx = w / 2.0f, cy = h / 2.0f;
  const float rr = std::min(static_cast<float>(r), std::min(cx, cy));
  const float start = origin == 3 ? 90.0f : origin == 0 ? 180.0f : origin == 1 ? 0.0f : 270.0f;  // degrees, CCW from +x
  const float sweep = steps;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = x + 0.5f - cx, fy = cy - (y + 0.5f);  // y up
      const float qx = std::abs(fx) - (cx - rr), qy = std::abs(fy) - (cy - rr);
      const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - rr;
      float cover = std::clamp(0.5f - outside, 0.0f, 1.0f);
      float a = start - std::atan2(fy, fx) * 57.29578f;  // clockwise from the start
      a = std::fmod(a + 720.0f, 360.0f);
      const float dist = std::hypot(fx, fy);
      const float edge = (sweep - a) * dist / 57.29578f;  // pixels inside the swept edge
      const float back = a * dist / 57.29578f;            // pixels past the start edge
      cover *= std::clamp(std::min(edge, back + 1.0f) + 0.5f, 0.0f, 1.0f);
      if (sweep <= 0) cover = 0;
      px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::lround(cover * 255));
    }
  const render::TextureHandle t = m_textures->create(w, h, render::PixelFormat::A8, px.data());
  m_masks.emplace(key, t);
  return t;
}

}  // namespace host::ui
