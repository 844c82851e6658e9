#pragma once
// The Extensions families for UI controls and renderers.
#include <memory>

#include "host/render/material.h"
#include "host/ui/graphic.h"

namespace host::render {
class MeshRenderer;
}

class Extensions_Graphic {
 public:
  /// Keeps the control's colour and replaces its alpha (0 to 1).
  static void SetAlpha(host::ui::Graphic* graph, float alpha);
  /// An image control gets a sprite of the whole texture (its pivot in the middle), a raw-image control the texture
  /// itself; other controls are left alone.
  static void SetTexture(host::ui::Graphic* img, host::render::TextureHandle tex);
};

class Extensions_Renderer {
 public:
  /// The renderer's (shared) material.
  static std::shared_ptr<host::render::Material> GetMaterial(const host::render::MeshRenderer* render);
  /// Sets how often the main texture of the renderer's shared material repeats along u and v (every renderer that
  /// shares the material shows it).
  static void SetMaterialTiling(const host::render::MeshRenderer* render, host::Vec2 Scale);
};
