#include "host/ui/ui_bridge.h"

#include "host/core/node.h"
#include "host/input/input.h"
#include "host/render/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"

namespace host::ui {

class UiBridge::Textures final : public UiTextures {
 public:
  explicit Textures(render::Renderer& r) : m_r(r) {}
  render::TextureHandle create(int w, int h, render::PixelFormat f, const uint8_t* pixels) override {
    return m_r.createTexture(w, h, f, pixels);
  }
  void update(render::TextureHandle t, render::PixelRect area, const uint8_t* pixels) override {
    m_r.updateTexture(t, area, pixels);
  }
  void destroy(render::TextureHandle t) override { m_r.destroyTexture(t); }

 private:
  render::Renderer& m_r;
};

UiBridge::UiBridge(UiSystem& ui, render::Renderer& renderer)
    : m_ui(ui), m_renderer(renderer), m_textures(std::make_unique<Textures>(renderer)) {
  ui.setTextures(m_textures.get());
  ui.setInputSource([this] {
    setScreenSize(render::Screen::size());
    PointerInput in;
    in.wentDown = input::pointerWentDown();
    in.wentUp = input::pointerWentUp();
    in.held = input::pointerHeld();
    in.position = input::pointerPosition();
    in.typedText = input::typedText();
    in.backspaces = input::keyPressed(input::Key::Backspace) ? 1 : 0;
    in.submit = input::keyPressed(input::Key::Return);
    // The platform's text input (keyboard, IME) runs while an input field is selected.
    Node* sel = m_ui.selected();
    const bool wantText = sel && sel->getComponent<InputField>();
    if (wantText != m_textInput)
      if (input::InputSystem* sys = input::inputSystem()) {
        if (wantText)
          sys->startTextInput();
        else
          sys->stopTextInput();
        m_textInput = wantText;
      }
    return in;
  });
  m_painter = renderer.addUiPainter([this](render::UiBatch& batch) { m_ui.paint(batch); });
}

UiBridge::~UiBridge() {
  m_renderer.removeUiPainter(m_painter);
  m_ui.setInputSource({});
  m_ui.setTextures(nullptr);
}

}  // namespace host::ui
