#include "host/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "host/content/library.h"
#include "host/core/log.h"

namespace host::ui {

namespace {
constexpr const char* kFiles[] = {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc", "fontawesome-webfont.ttf"};
constexpr int kPadding = 1;  // empty pixels around each glyph so linear filtering does not bleed

uint64_t glyphKey(FontFace face, char32_t c, int size, bool italic) {
  return (static_cast<uint64_t>(c) << 24) | (static_cast<uint64_t>(size & 0xFFFF) << 8) |
         (static_cast<uint64_t>(face) << 1) | (italic ? 1u : 0u);
}
}  // namespace

struct Fonts::Face {
  FT_Face face = nullptr;
  bool tried = false;
  int size = 0;  // pixel size last set
  void setSize(int px) {
    if (size == px) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    size = px;
  }
};

struct Fonts::Impl {
  FT_Library library = nullptr;
  Face faces[3];
};

Fonts& Fonts::shared() {
  thread_local Fonts fonts;  // one per thread: FreeType faces are not shared between threads, and engines may run side by side
  return fonts;
}

Fonts::Fonts() : m_impl(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&m_impl->library) != 0) {
    logError("FreeType could not start: texts will not be drawn");
    m_impl->library = nullptr;
  }
}

Fonts::~Fonts() {
  for (Face& f : m_impl->faces)
    if (f.face) FT_Done_Face(f.face);
  if (m_impl->library) FT_Done_FreeType(m_impl->library);
}

std::string Fonts::fontDirectory() {
  const std::filesystem::path dir = std::filesystem::path(content::runtimeDir()) / "resources" / "fonts";
  std::error_code ec;
  return std::filesystem::exists(dir / kFiles[0], ec) ? dir.string() : std::string();
}

Fonts::Face* Fonts::face(FontFace which) {
  Face& f = m_impl->faces[static_cast<int>(which)];
  if (f.tried || !m_impl->library) return f.face ? &f : nullptr;
  f.tried = true;
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  if (std::string dir = fontDirectory(); !dir.empty()) paths.push_back(fs::path(dir) / kFiles[static_cast<int>(which)]);
  // Debian's own copies, for tools run before the build has copied the resources.
  paths.push_back(which == FontFace::Icons
                      ? fs::path("/usr/share/fonts/truetype/font-awesome") / kFiles[2]
                      : fs::path("/usr/share/fonts/opentype/noto") / kFiles[static_cast<int>(which)]);
  for (const fs::path& p : paths) {
    std::error_code ec;
    if (!fs::exists(p, ec)) continue;
    // Face 2 of the CJK collections is Simplified Chinese (the game's market); the icon font has one face.
    const FT_Long index = which == FontFace::Icons ? 0 : 2;
    if (FT_New_Face(m_impl->library, p.c_str(), index, &f.face) == 0) return &f;
    f.face = nullptr;
  }
  logError(std::string("Font file ") + kFiles[static_cast<int>(which)] +
           " not found in the built-in resources: its characters fall back to another face");
  return nullptr;
}

bool Fonts::available(FontFace which) { return face(which) != nullptr; }

bool Fonts::hasGlyph(FontFace which, char32_t c) {
  Face* f = face(which);
  return f && FT_Get_Char_Index(f->face, c) != 0;
}

LineMetrics Fonts::metrics(FontFace which, int pixelSize) {
  Face* f = face(which == FontFace::Icons ? FontFace::Regular : which);
  if (!f) f = face(FontFace::Icons);
  if (!f) return {pixelSize * 0.8f, pixelSize * 0.2f, static_cast<float>(pixelSize)};
  f->setSize(pixelSize);
  const FT_Size_Metrics& m = f->face->size->metrics;
  return {m.ascender / 64.0f, -m.descender / 64.0f, m.height / 64.0f};
}

float Fonts::kerning(FontFace which, char32_t left, char32_t right, int pixelSize) {
  Face* f = face(which);
  if (!f || !FT_HAS_KERNING(f->face)) return 0;
  f->setSize(pixelSize);
  FT_Vector k{};
  FT_Get_Kerning(f->face, FT_Get_Char_Index(f->face, left), FT_Get_Char_Index(f->face, right), FT_KERNING_DEFAULT, &k);
  return k.x / 64.0f;
}

bool Fonts::place(int w, int h, int& page, int& x, int& y) {
  if (w > kAtlasSize || h > kAtlasSize) return false;
  auto fits = [&](AtlasPage& p) {
    if (p.shelfX + w > kAtlasSize) {  // next shelf
      p.shelfY += p.shelfHeight;
      p.shelfX = 0;
      p.shelfHeight = 0;
    }
    if (p.shelfY + h > kAtlasSize) return false;
    x = p.shelfX;
    y = p.shelfY;
    p.shelfX += w;
    p.shelfHeight = std::max(p.shelfHeight, h);
    return true;
  };
  if (!m_pages.empty() && fits(m_pages.back())) {
    page = static_cast<int>(m_pages.size()) - 1;
    return true;
  }
  m_pages.emplace_back();
  m_pages.back().pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  page = static_cast<int>(m_pages.size()) - 1;
  return fits(m_pages.back());
}

const Glyph& Fonts::glyph(FontFace which, char32_t c, int pixelSize, bool italic) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  const uint64_t key = glyphKey(which, c, pixelSize, italic);
  if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;

  Glyph g;
  // The face that has the character: the asked one, then the other text face / the icons.
  const FontFace order[3] = {which, which == FontFace::Icons ? FontFace::Regular : FontFace::Icons,
                             which == FontFace::Bold ? FontFace::Regular : FontFace::Bold};
  Face* f = nullptr;
  FT_UInt index = 0;
  for (FontFace candidate : order)
    if (Face* cf = face(candidate); cf && (index = FT_Get_Char_Index(cf->face, c)) != 0) {
      f = cf;
      break;
    }
  if (!f) {
    g.missing = c != ' ' && c != '\t' && c != 0x3000;
    f = face(which);
    if (!f) f = face(FontFace::Regular);
  }
  if (f) {
    f->setSize(pixelSize);
    FT_Matrix shear{0x10000, italic ? 0x3800 : 0, 0, 0x10000};  // about 12° of slant for <i>
    FT_Set_Transform(f->face, &shear, nullptr);
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(f->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_GlyphSlot slot = f->face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g.advance = slot->advance.x / 64.0f;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.height = static_cast<int>(bm.rows);
      int page = -1, x = 0, y = 0;
      if (g.width > 0 && g.height > 0 && place(g.width + 2 * kPadding, g.height + 2 * kPadding, page, x, y)) {
        g.page = page;
        g.atlasX = x + kPadding;
        g.atlasY = y + kPadding;
        AtlasPage& p = m_pages[page];
        for (int row = 0; row < g.height; ++row) {
          const uint8_t* src = bm.buffer + row * bm.pitch;
          std::copy(src, src + g.width, p.pixels.begin() + static_cast<size_t>(g.atlasY + row) * kAtlasSize + g.atlasX);
        }
        if (p.dirtyTop == p.dirtyBottom) {
          p.dirtyTop = g.atlasY;
          p.dirtyBottom = g.atlasY + g.height;
        } else {
          p.dirtyTop = std::min(p.dirtyTop, g.atlasY);
          p.dirtyBottom = std::max(p.dirtyBottom, g.atlasY + g.height);
        }
      }
    }
    FT_Set_Transform(f->face, nullptr, nullptr);
  } else {
    g.advance = pixelSize * 0.5f;
  }
  return m_glyphs.emplace(key, g).first->second;
}

void Fonts::clearDirty(int page) {
  if (page >= 0 && page < static_cast<int>(m_pages.size())) m_pages[page].dirtyTop = m_pages[page].dirtyBottom = 0;
}

size_t Fonts::cacheBytes() const {
  size_t bytes = 0;
  for (const AtlasPage& p : m_pages) bytes += p.pixels.size();
  return bytes + m_glyphs.size() * (sizeof(Glyph) + sizeof(uint64_t) + 2 * sizeof(void*));
}

}  // namespace host::ui
