#pragma once
// Text: a graphic that draws text in its rectangle with the game's fonts (text_layout.h), rich-text tags included.
// Icons are texts in the icon face: Text::icon(0xF005) is a star.

#include <string>

#include "host/ui/graphic.h"
#include "host/ui/text_layout.h"

namespace host::ui {

class Text : public Graphic {
 public:
  Text();

  const std::string& text() const { return m_text; }
  void setText(std::string text);
  /// Font size, UI units.
  float fontSize() const { return m_style.size; }
  void setFontSize(float size);
  TextAnchor alignment() const { return m_style.alignment; }
  void setAlignment(TextAnchor a);
  bool wrap() const { return m_style.wrap; }
  void setWrap(bool on);
  FontFace face() const { return m_style.face; }
  void setFace(FontFace face);
  void setBold(bool on) { setFace(on ? FontFace::Bold : FontFace::Regular); }
  float lineSpacing() const { return m_style.lineSpacing; }
  void setLineSpacing(float s);
  /// Reads the tags of rich_text.h (on by default); off shows them as typed.
  bool richText() const { return m_rich; }
  void setRichText(bool on);
  /// Shows one icon of the icon font.
  void setIcon(char32_t codePoint);

  /// The layout at the scale last drawn (or the canvas's current scale).
  const TextLayout& layout();
  /// Width of the text on one line and height of its lines, UI units.
  Vec2 preferredSize();

  void draw(DrawContext& ctx) override;

 private:
  const TextLayout& layoutFor(Vec2 size, float scale);
  std::string m_text;
  TextStyle m_style;
  bool m_rich = true;
  // cache
  TextLayout m_layout;
  bool m_dirty = true;
  Vec2 m_layoutSize{-1};
  float m_layoutScale = -1;
};

}  // namespace host::ui
