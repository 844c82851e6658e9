#include "game/core/FontCfg.h"

FontGlyph Img::GetUv(const Size2& size) const {
  FontGlyph g;
  g.index = 0;
  g.uv.x = frame.x / size.w;
  g.uv.y = (size.h - frame.y - frame.h) / size.h;
  g.uv.width = frame.w / size.w;
  g.uv.height = frame.h / size.h;
  g.vert.x = spriteSourceSize.x / size.w;
  g.vert.y = spriteSourceSize.h * 0.5f;
  g.vert.width = spriteSourceSize.w;
  g.vert.height = -spriteSourceSize.h;
  g.advance = spriteSourceSize.w;
  return g;
}
