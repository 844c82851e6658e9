#pragma once
// The OpenGL renderer: draws the scene's cameras and the UI batch into the window (OpenGL 3.3 core; every shader is
// also valid GLSL ES 3.00, see shaderSource). The window's GL context must be current on this thread.

#include <memory>
#include <string>

#include "host/render/renderer.h"
#include "host/render/window.h"

namespace host::render {

enum class ShaderProgram { Mesh, Particles, Ui };

class GlRenderer : public Renderer {
 public:
  explicit GlRenderer(Window& window);
  ~GlRenderer() override;

  TextureHandle createTexture(int w, int h, PixelFormat format, const uint8_t* pixels) override;
  void updateTexture(TextureHandle texture, PixelRect area, const uint8_t* pixels) override;
  void destroyTexture(TextureHandle texture) override;
  Vec2 textureSize(TextureHandle texture) const override;
  Image readPixels() override;
  bool draws() const override { return true; }
  void setCountFragments(bool on) override;

  /// The vertex (`vertex` true) or fragment source of a program, headed for desktop GL 3.3 or for GLSL ES 3.00.
  static std::string shaderSource(ShaderProgram program, bool vertex, bool es);
  /// Compiles and links a program in the current GL context; 0 (and a log line with the compiler's words) on
  /// failure.
  static unsigned compileProgram(ShaderProgram program, bool es);

 protected:
  void renderFrame(const std::vector<UiQuad>& quads) override;
  void present() override;

 private:
  struct Impl;
  Window& m_window;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace host::render
