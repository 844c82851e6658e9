#pragma once
// Fonts: FreeType faces and the glyph atlas that texts draw from.
//
// Three faces, loaded once per process from the built-in resources ("resources/fonts" in the runtime folder):
// Noto Sans CJK regular and bold (Latin and Chinese) and Font Awesome (icons, by their private-use code points).
// Glyphs are rasterised on first use at the pixel size they are drawn at and kept in A8 atlas pages of
// kAtlasSize × kAtlasSize; nothing is evicted (a casual game's texts settle on a few hundred glyphs).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/math.h"

namespace host::ui {

enum class FontFace { Regular, Bold, Icons };

/// One rasterised glyph, all in pixels.
struct Glyph {
  bool missing = false;  // no face has this character (drawn as the font's missing-glyph box)
  float advance = 0;     // pen advance
  int left = 0;          // bitmap's left edge from the pen
  int top = 0;           // bitmap's top edge above the baseline
  int width = 0, height = 0;
  int page = -1;               // atlas page, −1 for glyphs with no pixels (spaces)
  int atlasX = 0, atlasY = 0;  // top-left in the page
};

/// One A8 page of the atlas, with the rows changed since the renderer last took it.
struct AtlasPage {
  std::vector<uint8_t> pixels;        // kAtlasSize × kAtlasSize, rows from the top
  int dirtyTop = 0, dirtyBottom = 0;  // rows [top, bottom) changed; empty when equal
  // shelf packing
  int shelfY = 0, shelfX = 0, shelfHeight = 0;
};

/// Vertical metrics of a face at a pixel size.
struct LineMetrics {
  float ascender = 0;   // above the baseline
  float descender = 0;  // below it (positive)
  float lineHeight = 0;
};

class Fonts {
 public:
  static constexpr int kAtlasSize = 1024;

  /// The process's fonts (faces load on first use).
  static Fonts& shared();

  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  /// The runtime folder's resources/fonts when the fonts are there (content::runtimeDir()), else "" (the faces
  /// then load from the Debian font folders).
  static std::string fontDirectory();
  /// True when the face loaded (a missing file is logged once and its characters fall back to the others).
  bool available(FontFace face);

  /// The glyph of `c` in `face` at `pixelSize`, rasterised on first use. A character the face lacks comes from the
  /// other text face (icons fall back to text and back).
  const Glyph& glyph(FontFace face, char32_t c, int pixelSize, bool italic = false);
  /// True when some face has a glyph for `c`.
  bool hasGlyph(FontFace face, char32_t c);
  LineMetrics metrics(FontFace face, int pixelSize);
  /// Kerning between two characters of a face, pixels (0 for most CJK faces).
  float kerning(FontFace face, char32_t left, char32_t right, int pixelSize);

  const std::vector<AtlasPage>& pages() const { return m_pages; }
  /// Marks a page's changed rows as taken by the renderer.
  void clearDirty(int page);
  /// Bytes held by the glyph cache: atlas pixels and glyph records.
  size_t cacheBytes() const;
  size_t glyphCount() const { return m_glyphs.size(); }
  /// Bumped whenever a page is added, so the renderer knows to make its texture.
  int pageCount() const { return static_cast<int>(m_pages.size()); }

 private:
  struct Face;
  Face* face(FontFace f);
  bool place(int w, int h, int& page, int& x, int& y);

  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::vector<AtlasPage> m_pages;
  std::unordered_map<uint64_t, Glyph> m_glyphs;
};

}  // namespace host::ui
