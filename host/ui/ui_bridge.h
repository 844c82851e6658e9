#pragma once
// Connects the UI system to the game's renderer and input:
//   - the pointer, typed text, Backspace and Return from host/input (mouse, touch or the scripted source);
//   - platform text input (on-screen keyboard, IME) switched on while an input field is selected;
//   - the screen size from render::Screen, textures made through the renderer, and the canvases painted into its
//     UI batch every rendered frame.
//
//   auto& ui = engine.add<host::ui::UiSystem>();
//   engine.add<host::ui::UiBridge>(ui, frontend.renderer());   // after the UI and the renderer, so it goes first

#include "host/render/renderer.h"
#include "host/ui/ui_system.h"

namespace host::ui {

class UiBridge final : public System {
 public:
  UiBridge(UiSystem& ui, render::Renderer& renderer);
  ~UiBridge() override;
  UiBridge(const UiBridge&) = delete;
  UiBridge& operator=(const UiBridge&) = delete;

 private:
  class Textures;
  UiSystem& m_ui;
  render::Renderer& m_renderer;
  std::unique_ptr<Textures> m_textures;
  int m_painter = 0;
  bool m_textInput = false;
};

}  // namespace host::ui
