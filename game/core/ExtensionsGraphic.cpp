#include "game/core/ExtensionsGraphic.h"

#include "host/render/mesh_renderer.h"

void Extensions_Graphic::SetAlpha(host::ui::Graphic* graph, float alpha) {
  if (!graph) return;
  host::Color c = graph->color();
  c.a = alpha;
  graph->setColor(c);
}

void Extensions_Graphic::SetTexture(host::ui::Graphic* img, host::render::TextureHandle tex) {
  if (auto* image = dynamic_cast<host::ui::Image*>(img)) image->setSprite(host::ui::Sprite{tex, {0, 0, 1, 1}});
}

std::shared_ptr<host::render::Material> Extensions_Renderer::GetMaterial(const host::render::MeshRenderer* render) {
  return render ? render->material() : nullptr;
}
