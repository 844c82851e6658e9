#pragma once
// Text layout: styled spans to glyphs placed in a rectangle, with alignment and wrapping.
//
// Layout runs in screen pixels at the canvas scale, so glyphs are rasterised at the size they are seen and land on
// whole pixels. Lines break at '\n'; with wrapping on, also where the next character would cross the right edge:
// at the last break opportunity of the Unicode line breaking rules (libunibreak: after a space, between Chinese
// characters, never before a closing mark such as ，。”》」 nor after an opening one such as “《「), or inside a word
// too long for a line.

#include <vector>

#include "host/ui/font.h"
#include "host/ui/rect.h"
#include "host/ui/rich_text.h"

namespace host::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextStyle {
  float size = 32;  // UI units
  Color color{0.2f, 0.2f, 0.2f, 1};
  FontFace face = FontFace::Regular;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;  // multiplies the font's line height
};

struct PlacedGlyph {
  Box box;        // pixels, from the text rectangle's bottom-left corner
  int page = -1;  // atlas page
  Box uv;         // 0..1 in the page, y down from its top
  Color color;
  bool ownColor = false;  // set by a <color> tag; otherwise the text's colour is drawn
  char32_t character = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  Box bounds;  // of the lines' extents, pixels from the rectangle's bottom-left
  int missingGlyphs = 0;
  int lines = 0;
  Vec2 preferredSize{0};  // UI units: the widest line and the height of all lines
};

/// Lays out `spans` in a rectangle of `boxUnits` UI units drawn at `pixelsPerUnit`.
TextLayout layoutText(const std::vector<TextSpan>& spans, const TextStyle& style, Vec2 boxUnits, float pixelsPerUnit,
                      Fonts& fonts = Fonts::shared());

}  // namespace host::ui
