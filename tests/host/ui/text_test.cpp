#include <gtest/gtest.h>

#include <cctype>

#include "host/ui/font.h"
#include "host/ui/rich_text.h"
#include "host/ui/text_layout.h"

namespace {

using host::Color;
using host::ui::TextSpan;

TextSpan span(std::u32string text, std::optional<Color> color = {}, std::optional<float> size = {}, bool bold = false,
              bool italic = false) {
  return {std::move(text), color, size, bold, italic};
}

struct RichCase {
  const char* what;
  const char* markup;
  std::vector<TextSpan> expected;
};

class RichTextParsing : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextParsing, SplitsTextIntoStyledSpans) {
  const RichCase& c = GetParam();
  EXPECT_EQ(host::ui::parseRichText(c.markup), c.expected) << c.what;
}

const Color kRed{1, 0, 0, 1};
const Color kHalfGreen{0, 1, 0, 128 / 255.0f};

INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParsing,
    ::testing::Values(
        RichCase{"plain text", "关卡 12", {span(U"关卡 12")}},
        RichCase{"six-digit colour", "a<color=#FF0000>b</color>c", {span(U"a"), span(U"b", kRed), span(U"c")}},
        RichCase{"eight-digit colour with alpha", "<color=#00FF0080>x</color>", {span(U"x", kHalfGreen)}},
        RichCase{"named colour", "<color=red>!</color>", {span(U"!", kRed)}},
        RichCase{"size", "<size=40>大</size>小", {span(U"大", {}, 40.0f), span(U"小")}},
        RichCase{
            "bold and italic nest", "<b>b<i>bi</i></b>", {span(U"b", {}, {}, true), span(U"bi", {}, {}, true, true)}},
        RichCase{"colours nest and restore",
                 "<color=#FF0000>r<color=#00FF0080>g</color>r</color>",
                 {span(U"r", kRed), span(U"g", kHalfGreen), span(U"r", kRed)}},
        RichCase{"unclosed tag styles to the end", "<b>bold", {span(U"bold", {}, {}, true)}},
        RichCase{"unknown tag shows as typed", "<u>x</u>", {span(U"<u>x</u>")}},
        RichCase{"bad colour shows as typed", "<color=#GG0000>x</color>", {span(U"<color=#GG0000>x</color>")}},
        RichCase{"closing tag with nothing open shows as typed", "x</b>", {span(U"x</b>")}},
        RichCase{"a lone angle bracket", "3 < 5 > 4", {span(U"3 < 5 > 4")}}));

// One hex colour parser serves rich text, content fields and materials.
struct HexColourCase {
  const char* text;
  std::optional<Color> colour;
  friend void PrintTo(const HexColourCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};
class HexColour : public ::testing::TestWithParam<HexColourCase> {};
TEST_P(HexColour, ParsesSixOrEightDigitsAndRefusesTheRest) {
  EXPECT_EQ(host::parseHexColor(GetParam().text), GetParam().colour) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(Table, HexColour,
                         ::testing::Values(HexColourCase{"#FF0000", Color{1, 0, 0, 1}},
                                           HexColourCase{"#00ff0080", Color{0, 1, 0, 128 / 255.0f}},
                                           HexColourCase{"#000000FF", Color{0, 0, 0, 1}},
                                           HexColourCase{"FF0000", std::nullopt}, HexColourCase{"#FF00", std::nullopt},
                                           HexColourCase{"#FF00000", std::nullopt},
                                           HexColourCase{"#FF0000800", std::nullopt},
                                           HexColourCase{"#GG0000", std::nullopt}, HexColourCase{"#", std::nullopt},
                                           HexColourCase{"", std::nullopt}));

TEST(Utf8, DecodesChineseAndEncodesItBack) {
  EXPECT_EQ(host::ui::decodeUtf8("体力"), U"体力");
  EXPECT_EQ(host::ui::encodeUtf8(U"体力 5/5"), "体力 5/5");
  EXPECT_EQ(host::ui::utf8Length("实名认证"), 4u);
}

// Each malformed sequence becomes one U+FFFD; the text around it is kept.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u32string text;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};
class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};
TEST_P(Utf8Decoding, ReplacesEachBadSequenceOnce) {
  EXPECT_EQ(host::ui::decodeUtf8(GetParam().bytes), GetParam().text);
  EXPECT_EQ(host::ui::utf8Length(GetParam().bytes), GetParam().text.size());
}
INSTANTIATE_TEST_SUITE_P(Table, Utf8Decoding,
                         ::testing::Values(Utf8Case{"valid CJK and punctuation", "关卡「一」》", U"关卡「一」》"},
                                           Utf8Case{"four-byte character", "\xF0\x9F\x8E\xAE!", U"\U0001F3AE!"},
                                           Utf8Case{"overlong slash",
                                                    "a\xC0\xAF"
                                                    "b",
                                                    U"a\uFFFDb"},
                                           Utf8Case{"overlong three-byte zero",
                                                    "a\xE0\x80\x80"
                                                    "b",
                                                    U"a\uFFFDb"},
                                           Utf8Case{"surrogate",
                                                    "a\xED\xA0\x80"
                                                    "b",
                                                    U"a\uFFFDb"},
                                           Utf8Case{"above U+10FFFF",
                                                    "a\xF4\x90\x80\x80"
                                                    "b",
                                                    U"a\uFFFDb"},
                                           Utf8Case{"truncated at the end", "a\xE4\xBD", U"a\uFFFD"},
                                           Utf8Case{"truncated before a character", "\xE4\xBD体", U"\uFFFD体"},
                                           Utf8Case{"stray continuation byte",
                                                    "a\x80"
                                                    "b",
                                                    U"a\uFFFDb"},
                                           Utf8Case{"invalid lead byte",
                                                    "a\xFF"
                                                    "b",
                                                    U"a\uFFFDb"}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(Utf8, EncodesCodePointsThatAreNoCharactersAsReplacement) {
  EXPECT_EQ(host::ui::encodeUtf8(U"a\U0001F3AE"), "a\xF0\x9F\x8E\xAE");
  EXPECT_EQ(host::ui::encodeUtf8(std::u32string{U'a', char32_t(0xD800), char32_t(0x110000), U'b'}),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
}

class TextLayoutTest : public ::testing::Test {
 protected:
  host::ui::TextLayout lay(const std::string& markup, host::ui::TextStyle style, host::Vec2 box, float scale = 1) {
    return host::ui::layoutText(host::ui::parseRichText(markup), style, box, scale);
  }
  // Every glyph inside the box (pixels at `scale`).
  static void expectInside(const host::ui::TextLayout& l, host::Vec2 box, float scale = 1) {
    for (const auto& g : l.glyphs) {
      EXPECT_GE(g.box.x, -1.0f);
      EXPECT_GE(g.box.y, -1.0f);
      EXPECT_LE(g.box.x + g.box.w, box.x * scale + 1.0f);
      EXPECT_LE(g.box.y + g.box.h, box.y * scale + 1.0f);
    }
  }
};

TEST_F(TextLayoutTest, ChineseAndLatinTextHasEveryGlyph) {
  host::ui::TextStyle style;
  const auto l = lay("正在加载配置表... Loading 100%", style, {700, 100});
  EXPECT_EQ(l.missingGlyphs, 0);
  EXPECT_EQ(l.lines, 1);
  EXPECT_GT(l.glyphs.size(), 20u);
  // a character no face has is counted as missing
  EXPECT_EQ(lay("\U0001D11E", style, {100, 100}).missingGlyphs, 1);
}

TEST_F(TextLayoutTest, WrapsChineseBetweenCharactersAndLatinAtSpaces) {
  host::ui::TextStyle style;
  style.size = 30;
  const auto cjk = lay("观看三次即可获得二十四小时内无限体力", style, {200, 400});
  EXPECT_GE(cjk.lines, 3);
  expectInside(cjk, {200, 400});
  const auto latin = lay("watch three videos to get unlimited energy", style, {260, 400});
  EXPECT_GE(latin.lines, 2);
  expectInside(latin, {260, 400});
  style.wrap = false;
  EXPECT_EQ(lay("watch three videos to get unlimited energy", style, {260, 400}).lines, 1);
}

// Chinese punctuation stays with its neighbours: a closing mark never starts a line, an opening mark never ends
// one, wherever the right edge falls.
TEST_F(TextLayoutTest, ClosingMarksNeverStartALineAndOpeningMarksNeverEndOne) {
  host::ui::TextStyle style;
  style.size = 30;
  style.wrap = false;
  const float em = lay("字", style, {400, 100}).preferredSize.x;
  style.wrap = true;
  const host::Vec2 box{em * 5.5f, 800};
  const std::u32string closing = U"”’》」』）】〕。，！？、：；", opening = U"“‘《「『（【〔";
  for (const std::u32string* marks : {&closing, &opening}) {
    for (char32_t mark : *marks) {
      for (size_t at = 1; at < 10; ++at) {
        std::u32string text(12, U'字');
        text.insert(at, 1, mark);
        const auto l = lay(host::ui::encodeUtf8(text), style, box);
        ASSERT_GE(l.lines, 2);
        for (size_t g = 1; g < l.glyphs.size(); ++g) {
          if (l.glyphs[g].box.x >= l.glyphs[g - 1].box.x) continue;  // not the first glyph of a line
          if (marks == &closing)
            EXPECT_NE(l.glyphs[g].character, mark) << host::ui::encodeUtf8(text) << " starts a line with it";
          else
            EXPECT_NE(l.glyphs[g - 1].character, mark) << host::ui::encodeUtf8(text) << " ends a line with it";
        }
      }
    }
  }
}

struct AlignCase {
  host::ui::TextAnchor anchor;
  float expectCentreX, expectCentreY;  // fraction of the box
};

class TextAlignment : public TextLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignment, PlacesTheLinesInTheBox) {
  host::ui::TextStyle style;
  style.alignment = GetParam().anchor;
  const host::Vec2 box{600, 300};
  const auto l = lay("开始游戏", style, box, 2);  // drawn at twice the reference scale
  EXPECT_NEAR((l.bounds.x + l.bounds.w / 2) / (box.x * 2), GetParam().expectCentreX, 0.2f);
  EXPECT_NEAR((l.bounds.y + l.bounds.h / 2) / (box.y * 2), GetParam().expectCentreY, 0.2f);
  expectInside(l, box, 2);
}

INSTANTIATE_TEST_SUITE_P(NineAnchors, TextAlignment,
                         ::testing::Values(AlignCase{host::ui::TextAnchor::UpperLeft, 0.1f, 0.9f},
                                           AlignCase{host::ui::TextAnchor::MiddleCenter, 0.5f, 0.5f},
                                           AlignCase{host::ui::TextAnchor::LowerRight, 0.9f, 0.1f}));

TEST_F(TextLayoutTest, GlyphsAreCachedOnceAndTheCacheReportsItsSize) {
  host::ui::Fonts& fonts = host::ui::Fonts::shared();
  host::ui::TextStyle style;
  style.size = 37;  // a size no other test uses
  lay("体力恢复", style, {400, 100});
  const size_t glyphs = fonts.glyphCount();
  const size_t bytes = fonts.cacheBytes();
  lay("恢复体力", style, {400, 100});
  EXPECT_EQ(fonts.glyphCount(), glyphs);
  EXPECT_EQ(fonts.cacheBytes(), bytes);
  EXPECT_GE(bytes, static_cast<size_t>(host::ui::Fonts::kAtlasSize) * host::ui::Fonts::kAtlasSize);
}

TEST_F(TextLayoutTest, IconsComeFromTheIconFace) {
  host::ui::TextStyle style;
  style.face = host::ui::FontFace::Icons;
  EXPECT_TRUE(host::ui::Fonts::shared().hasGlyph(host::ui::FontFace::Icons, 0xF005));
  const auto l = lay("\uF005\uF004\uF013", style, {300, 100});
  EXPECT_EQ(l.missingGlyphs, 0);
  EXPECT_EQ(l.glyphs.size(), 3u);
}

}  // namespace
