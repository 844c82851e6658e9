#include "host/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <linebreak.h>

namespace host::ui {

namespace {

struct Char {
  char32_t c;
  int px;
  FontFace face;
  bool italic;
  Color color;
  bool ownColor;
  const Glyph* glyph;
};

// Where a line may end: libunibreak's line-break opportunities (the Unicode line breaking rules) for Chinese, so
// closing marks such as ”》」。 stay with the character before them and opening marks with the one after.
// breakAfter[i] says whether a line may end after chars[i].
std::vector<char> breakOpportunities(const std::vector<Char>& chars) {
  static std::once_flag once;
  std::call_once(once, init_linebreak);
  std::vector<utf32_t> text(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) text[i] = chars[i].c;
  std::vector<char> breaks(chars.size());
  if (!text.empty()) set_linebreaks_utf32(text.data(), text.size(), "zh", breaks.data());
  std::vector<char> breakAfter(chars.size());
  for (size_t i = 0; i < chars.size(); ++i)
    breakAfter[i] = breaks[i] == LINEBREAK_ALLOWBREAK || breaks[i] == LINEBREAK_MUSTBREAK;
  return breakAfter;
}

struct Line {
  size_t begin = 0, end = 0;  // chars [begin, end)
  float width = 0;
};

// Each character of the spans with its size in pixels, face, colour and glyph; counts the glyphs the fonts lack.
std::vector<Char> shapeChars(const std::vector<TextSpan>& spans, const TextStyle& style, float s, Fonts& fonts,
                             int& missingGlyphs) {
  std::vector<Char> chars;
  for (const TextSpan& span : spans) {
    const float sizeUnits = span.size.value_or(style.size);
    const int px = std::max(1, static_cast<int>(std::lround(sizeUnits * s)));
    FontFace face = style.face;
    if (span.bold && face == FontFace::Regular) face = FontFace::Bold;
    const Color color = span.color.value_or(style.color);
    for (char32_t c : span.text) {
      if (c == '\r') continue;
      const Glyph* g = c == '\n' ? nullptr : &fonts.glyph(face, c, px, span.italic);
      chars.push_back({c, px, face, span.italic, color, span.color.has_value(), g});
      if (g && g->missing) ++missingGlyphs;
    }
  }
  return chars;
}

// The lines: at each line feed, and with `wrap` where the next character would pass `boxWidth` pixels, at the last
// place a line may end (or before that character when there is none). Spaces that end a line take no room; those
// a wrapped line would start with are dropped.
std::vector<Line> breakLines(const std::vector<Char>& chars, bool wrap, float boxWidth) {
  std::vector<Line> lines;
  Line cur;
  size_t lastBreak = SIZE_MAX;  // a line may end before chars[lastBreak]
  auto advanceOf = [&](size_t i) { return chars[i].glyph ? chars[i].glyph->advance : 0.0f; };
  auto widthOf = [&](size_t b, size_t e) {
    float w = 0;
    for (size_t i = b; i < e; ++i) w += advanceOf(i);
    while (e > b && chars[e - 1].c == ' ') w -= advanceOf(--e);  // trailing spaces take no room
    return w;
  };
  const std::vector<char> breakAfter = breakOpportunities(chars);
  auto breakable = [&](size_t i) { return breakAfter[i - 1] != 0; };
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i].c;
    if (c == '\n') {
      cur.end = i;
      cur.width = widthOf(cur.begin, cur.end);
      lines.push_back(cur);
      cur = Line{i + 1, i + 1, 0};
      lastBreak = SIZE_MAX;
      continue;
    }
    if (i > cur.begin && breakable(i)) lastBreak = i;
    const float adv = advanceOf(i);
    if (wrap && i > cur.begin && c != ' ' && cur.width + adv > boxWidth + 0.01f) {
      const size_t at = lastBreak != SIZE_MAX ? lastBreak : i;
      cur.end = at;
      cur.width = widthOf(cur.begin, at);
      lines.push_back(cur);
      size_t next = at;
      while (next < i && chars[next].c == ' ') ++next;
      cur = Line{next, next, 0};
      lastBreak = SIZE_MAX;
      for (size_t k = next; k <= i; ++k) {
        if (k > next && breakable(k)) lastBreak = k;
        cur.width += advanceOf(k);
      }
      continue;
    }
    cur.width += adv;
  }
  cur.end = chars.size();
  cur.width = widthOf(cur.begin, cur.end);
  lines.push_back(cur);
  return lines;
}

// A line's vertical metrics, in pixels, from its largest characters (the style's size on an empty line).
struct LineHeight {
  float ascent = 0;
  float height = 0;  // with the line spacing
  float raw = 0;     // the font's own line height
};

std::vector<LineHeight> lineHeights(const std::vector<Char>& chars, const std::vector<Line>& lines,
                                    const TextStyle& style, float s, Fonts& fonts) {
  const int basePx = std::max(1, static_cast<int>(std::lround(style.size * s)));
  std::vector<LineHeight> out(lines.size());
  for (size_t l = 0; l < lines.size(); ++l) {
    int px = 0;
    FontFace face = style.face;
    for (size_t i = lines[l].begin; i < lines[l].end; ++i)
      if (chars[i].px > px) px = chars[i].px, face = chars[i].face;
    if (px == 0) px = basePx;
    const LineMetrics m = fonts.metrics(face, px);
    out[l] = {m.ascender, m.lineHeight * style.lineSpacing, m.lineHeight};
  }
  return out;
}

// Places the glyphs of one line from `x` on `baseline` (pixels), kerned between characters of one face and size.
void placeLine(const std::vector<Char>& chars, const Line& line, float x, float baseline, Fonts& fonts,
               TextLayout& out) {
  for (size_t i = line.begin; i < line.end; ++i) {
    const Char& ch = chars[i];
    if (!ch.glyph) continue;
    const Glyph& g = *ch.glyph;
    if (g.page >= 0) {
      PlacedGlyph pg;
      pg.box = {std::round(x) + g.left, baseline + g.top - g.height, static_cast<float>(g.width),
                static_cast<float>(g.height)};
      pg.page = g.page;
      constexpr float inv = 1.0f / Fonts::kAtlasSize;
      pg.uv = {g.atlasX * inv, g.atlasY * inv, g.width * inv, g.height * inv};
      pg.color = ch.color;
      pg.ownColor = ch.ownColor;
      pg.character = ch.c;
      out.glyphs.push_back(pg);
    }
    x += g.advance;
    if (i + 1 < line.end && chars[i + 1].face == ch.face && chars[i + 1].px == ch.px)
      x += fonts.kerning(ch.face, ch.c, chars[i + 1].c, ch.px);
  }
}

}  // namespace

TextLayout layoutText(const std::vector<TextSpan>& spans, const TextStyle& style, Vec2 boxUnits, float pixelsPerUnit,
                      Fonts& fonts) {
  TextLayout out;
  const float s = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  const Vec2 box = boxUnits * s;
  const std::vector<Char> chars = shapeChars(spans, style, s, fonts, out.missingGlyphs);
  const std::vector<Line> lines = breakLines(chars, style.wrap, box.x);
  const std::vector<LineHeight> heights = lineHeights(chars, lines, style, s, fonts);
  float total = 0, widest = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    total += heights[l].height;
    widest = std::max(widest, lines[l].width);
  }
  out.lines = static_cast<int>(lines.size());
  out.preferredSize = Vec2(widest, total) / s;

  // The block of lines, aligned in the box; each line aligned across it.
  const int col = static_cast<int>(style.alignment) % 3;
  const int row = static_cast<int>(style.alignment) / 3;
  float top = row == 0 ? box.y : row == 1 ? (box.y + total) / 2 : total;
  top = std::round(top);
  float minX = box.x, maxX = 0;
  float y = top;
  for (size_t l = 0; l < lines.size(); ++l) {
    const LineHeight& h = heights[l];
    const float baseline = std::round(y - h.ascent - (h.height - h.raw) / 2);
    float x = col == 0 ? 0 : col == 1 ? (box.x - lines[l].width) / 2 : box.x - lines[l].width;
    x = std::round(x);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + lines[l].width);
    placeLine(chars, lines[l], x, baseline, fonts, out);
    y -= h.height;
  }
  out.bounds = {lines.empty() ? 0 : minX, top - total, std::max(0.0f, maxX - minX), total};
  return out;
}

}  // namespace host::ui
