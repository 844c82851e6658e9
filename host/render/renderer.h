#pragma once
// The renderer: a System that draws, in frame step 9, every active camera's view of the open scenes, then the UI
// batch. Two implementations share this interface and the same batching (draw_list.h), so draw-call counts read
// the same on both:
//   GlRenderer   (gl_renderer.h) OpenGL 3.3 core in the SDL window, GLSL kept to what OpenGL ES 3.0 also runs;
//   NullRenderer (below)         headless: builds the same draw list, records it and the UI quads, draws nothing.
//
// The application adds one renderer to the engine (the frontend does: input/frontend.h). Code reaches it through
// renderer(): the current engine's, or, when it has none, a process-wide NullRenderer that is not plugged into any
// engine, so headless code never needs to check.

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/engine.h"
#include "host/render/ui_batch.h"

namespace host::render {

/// What the last rendered frame cost.
struct FrameStats {
  int drawCalls = 0;       // 3D batches + particle batches + UI batches
  int sceneDrawCalls = 0;  // the 3D part alone (meshes and particles)
  int uiDrawCalls = 0;
  int64_t triangles = 0;  // 3D triangles submitted
  int cameras = 0;
  int meshRenderers = 0;  // visible mesh renderers gathered into the draw list
  int uiQuads = 0;
  // Fragments that passed the depth test in the scene and in the UI pass, of the frame before this one, when the
  // renderer counts them (setCountFragments; desktop GL only), else -1. Over the pixels of the screen: how many
  // times each pixel is shaded.
  int64_t sceneFragments = -1;
  int64_t uiFragments = -1;
};

/// An RGBA8 image read back from the screen, rows from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  /// The pixel at (x, y) with y counted from the TOP row.
  Color pixel(int x, int y) const;
};

class Renderer : public System {
 public:
  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // ---- textures ----
  /// Makes a texture of w × h pixels; `pixels` (rows from the top, tightly packed) may be null for a cleared one.
  /// Linear filtering, clamped edges. Returns 0 when w or h is not positive.
  virtual TextureHandle createTexture(int w, int h, PixelFormat format, const uint8_t* pixels) = 0;
  /// Replaces the pixels of `area` (rows from the top of the area, tightly packed, the texture's format).
  virtual void updateTexture(TextureHandle texture, PixelRect area, const uint8_t* pixels) = 0;
  virtual void destroyTexture(TextureHandle texture) = 0;
  /// Size in pixels of a live texture, (0, 0) otherwise.
  virtual Vec2 textureSize(TextureHandle texture) const = 0;

  // ---- the 2D layer ----
  /// The quads of the frame being built; drawn and cleared by the next onRender.
  UiBatch& ui() { return m_ui; }
  /// Adds a painter called every rendered frame after the 3D scene (ui_batch.h). Returns an id for removeUiPainter.
  int addUiPainter(UiPainter painter);
  void removeUiPainter(int id);

  // ---- frames ----
  const FrameStats& stats() const { return m_stats; }
  /// Counts the fragments each frame shades (FrameStats::sceneFragments, uiFragments), for benchmarks: a GPU query
  /// per pass, read one frame late so it never waits for the GPU. Renderers that cannot count ignore it.
  virtual void setCountFragments(bool on) { (void)on; }
  /// Writes a PNG of the next rendered frame, as the window shows it, to `path` (logs on failure).
  void requestScreenshot(std::string path) { m_screenshotPath = std::move(path); }
  /// True while a requested screenshot has not yet been written.
  bool screenshotPending() const { return !m_screenshotPath.empty(); }
  /// Reads back the frame last drawn (the null renderer answers an empty image).
  virtual Image readPixels() = 0;
  /// True for renderers that put pixels on a screen.
  virtual bool draws() const = 0;

  void onRender() override;

 protected:
  /// False while the frame need not be built at all (a null renderer that records nothing): onRender then calls no
  /// painter and builds no draw list.
  virtual bool buildsFrames() const { return true; }
  /// Draws (or records) one frame: the scene, then the given UI quads. Fills m_stats.
  virtual void renderFrame(const std::vector<UiQuad>& quads) = 0;
  /// Called after renderFrame: swap buffers.
  virtual void present() {}
  FrameStats m_stats;

 private:
  UiBatch m_ui;
  std::vector<std::pair<int, UiPainter>> m_painters;
  int m_nextPainterId = 1;
  std::string m_screenshotPath;
};

/// The current engine's renderer, or the process-wide fallback NullRenderer (see the top of this file).
Renderer& renderer();

/// Headless renderer: gathers the same draw list as the GL renderer (so draw calls and batching read true) and keeps
/// the last frame's UI quads and draw batches for tests. Textures are bookkept, not uploaded.
class NullRenderer : public Renderer {
 public:
  TextureHandle createTexture(int w, int h, PixelFormat format, const uint8_t* pixels) override;
  void updateTexture(TextureHandle texture, PixelRect area, const uint8_t* pixels) override;
  void destroyTexture(TextureHandle texture) override;
  Vec2 textureSize(TextureHandle texture) const override;
  Image readPixels() override { return {}; }
  bool draws() const override { return false; }

  /// The UI quads drawn in the last frame, in order.
  const std::vector<UiQuad>& lastUiQuads() const { return m_lastQuads; }
  /// Frames rendered so far.
  int64_t frames() const { return m_frames; }
  /// Recording is on unless turned off: a run that looks at no frame and reads no stats (the level checker's trials)
  /// turns it off, and a frame then costs nothing but its count.
  void setRecording(bool on) { m_recording = on; }

 protected:
  bool buildsFrames() const override { return m_recording; }
  void renderFrame(const std::vector<UiQuad>& quads) override;

 private:
  struct Tex {
    int w, h;
    PixelFormat format;
  };
  std::vector<std::pair<TextureHandle, Tex>> m_textures;
  TextureHandle m_nextTexture = 1;
  std::vector<UiQuad> m_lastQuads;
  int64_t m_frames = 0;
  bool m_recording = true;
};

}  // namespace host::render
