#include "game/core/ExtensionsGraphic.h"

#include "host/render/mesh_renderer.h"

void Extensions_Graphic::SetAlpha(host::ui::Graphic* graph, float alpha) {
  if (!graph) return;
  host::Color c = graph->color();
  c.a = alpha;
  graph->setColor(c);
}

void Extensions_Graphic::SetTexture(host::ui::Graphic* img, host::render::TextureHandle tex) {
  // A sprite is always drawn about its rectangle's middle here, so the whole texture is all it needs.
  if (auto* image = dynamic_cast<host::ui::Image*>(img))
    image->setSprite(host::ui::Sprite{tex, {0, 0, 1, 1}});
  else if (auto* raw = dynamic_cast<host::ui::RawImage*>(img))
    raw->setTexture(tex);
}

std::shared_ptr<host::render::Material> Extensions_Renderer::GetMaterial(const host::render::MeshRenderer* render) {
  return render ? render->material() : nullptr;
}

void Extensions_Renderer::SetMaterialTiling(const host::render::MeshRenderer* render, host::Vec2 Scale) {
  if (const std::shared_ptr<host::render::Material> material = GetMaterial(render))
    material->setMainTextureScale(Scale);
}
