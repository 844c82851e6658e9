#pragma once
// The UI system: event dispatch (frame step 3) and painting the canvases into the renderer's UI batch (step 9).
//
//   host::ui::UiSystem ui(engine);         // once, beside the engine
//   ui.setInputSource(...);                // the pointer and typed text of each frame (host/input's state)
//   renderer.addUiPainter([&](auto& batch) { ui.paint(batch); });
//
// Events, each frame, from the pointer state read in step 1:
// - pointer down: the topmost raycast target under the pointer is hit (canvases by sort order, then drawing
//   order). Down goes to the first node from the hit up to its canvas with a down listener (or, when there is none,
//   a click listener); the drag handler and the click handler are found the same way.
// - selection: a press whose hit has no selectable (button, toggle, input field) above it clears the selection; a
//   press on an interactable selectable selects it. Both happen in step 3, before any component updates.
// - moving more than dragThreshold pixels while pressed begins a drag on the drag handler; the press then no
//   longer clicks (a drag over a list does not press the button it started on), and the press target gets its up.
// - release: up goes to the press target; click when the release is over the same click handler; end of drag.
// A press that hits a raycast target is the UI's: pointerConsumed() is true from that press until the frame after
// its release, so the game's own pointer code ignores it.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/engine.h"
#include "host/render/ui_batch.h"
#include "host/ui/events.h"
#include "host/ui/graphic.h"

namespace host::ui {

/// The pointer and keyboard text of one frame, as the UI reads it.
struct PointerInput {
  bool wentDown = false;  // pressed this frame
  bool wentUp = false;    // released this frame
  bool held = false;      // down now
  Vec2 position{0};       // screen pixels, bottom-left origin
  std::string typedText;  // UTF-8 typed this frame (SDL text input, IME included)
  int backspaces = 0;     // backspace presses this frame
  bool submit = false;    // Enter pressed this frame
};

/// Makes and updates the textures the UI draws from (the renderer's, or a test's).
class UiTextures {
 public:
  virtual ~UiTextures() = default;
  virtual render::TextureHandle create(int w, int h, render::PixelFormat format, const uint8_t* pixels) = 0;
  virtual void update(render::TextureHandle texture, render::PixelRect area, const uint8_t* pixels) = 0;
  virtual void destroy(render::TextureHandle texture) = 0;
};

/// A component whose node clips everything under it to its rectangle (scroll viewports).
class Clip : public Component {
 public:
  static constexpr uint32_t kKindTag = kKindClip;
  Clip() { addKindTags(kKindTag); }
};

/// One graphic the pointer can hit, as found by the last walk of the canvases.
struct RaycastTarget {
  Graphic* graphic;
  Box box;                  // screen pixels
  std::optional<Box> clip;  // screen pixels
};

class UiSystem final : public System {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void setInputSource(std::function<PointerInput()> source) { m_source = std::move(source); }
  void setTextures(UiTextures* textures) { m_textures = textures; }
  UiTextures* textures() const { return m_textures; }
  /// This frame's input (read in step 3).
  const PointerInput& input() const { return m_input; }

  // ---- selection and pointer ownership ----
  Node* selected() const { return m_selected.get(); }
  void setSelected(Node* node);
  /// The current press (or the one released this frame) went to the UI.
  bool pointerConsumed() const { return m_consumed; }
  /// A raycast target is under the pointer now.
  bool pointerOverUi() const { return m_over; }
  /// Pixels the pointer must move while pressed before a drag begins.
  float dragThreshold = 10;

  /// The UI node hit at a screen point (the topmost raycast target), or nullptr.
  Node* raycast(Vec2 screen);
  /// Runs the layout groups of every canvas (done before events and before painting).
  void applyLayouts();

  void onUiEvents() override;
  /// Draws every canvas into `batch`.
  void paint(render::UiBatch& batch);

  // ---- for graphics ----
  /// The texture of a glyph-atlas page, with the page's new glyphs uploaded.
  render::TextureHandle atlasTexture(int page);
  /// An A8 mask of a filled-in shape (radial fills), made once per size and amount.
  render::TextureHandle radialMask(int w, int h, float radius, float amount, int origin);

 private:
  void collectTargets();
  void send(Node* target, unsigned kind, PointerEvent& e);

  Engine* m_engine;  // the engine that owns this system
  std::function<PointerInput()> m_source;
  UiTextures* m_textures = nullptr;
  PointerInput m_input;
  Weak<Node> m_selected;
  bool m_consumed = false;
  bool m_releaseSeen = false;
  bool m_over = false;

  // the press in progress
  bool m_pressing = false;
  bool m_eligibleForClick = false;
  Weak<Node> m_pressTarget, m_clickTarget, m_dragTarget;
  PointerEvent m_press;
  Vec2 m_lastPosition{0};
  Vec2 m_lastHover{-1};
  Weak<Node> m_hoverHit;

  std::vector<RaycastTarget> m_targets;
  std::vector<render::TextureHandle> m_atlasTextures;
  std::unordered_map<uint64_t, render::TextureHandle> m_masks;
};

/// The node from `start` up to its canvas that has an active listener for `kind`, or nullptr.
Node* findHandler(Node* start, unsigned kind);

}  // namespace host::ui
