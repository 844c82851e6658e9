// The showcase drawn by the OpenGL renderer in a real window (CTest runs this under xvfb-run): Chinese glyphs are
// drawn (real ink, and different characters look different, so no missing-glyph boxes) and every text sits inside
// its rectangle. And a raw image: a texture drawn as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demos/ui/showcase.h"
#include "host/core/engine.h"
#include "host/render/gl_renderer.h"
#include "host/render/png_io.h"
#include "host/render/window.h"
#include "host/tween/tween.h"
#include "host/ui/canvas.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"
#include "host/ui/ui_bridge.h"

namespace {

using host::Vec2;

class ShowcaseGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::render::Window::displayAvailable()) << "run under xvfb-run";
    window = host::render::Window::open({750, 1334, "showcase test", false, false});
    ASSERT_NE(window, nullptr);
    engine = std::make_unique<host::Engine>();
    renderer = &engine->adopt(std::make_unique<host::render::GlRenderer>(*window));
    host::ui::UiSystem& ui = engine->add<host::ui::UiSystem>();
    engine->add<host::ui::UiBridge>(ui, *renderer);
    page = host::ui::openShowcase();
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 3; ++i) engine->runFrame();
    image = renderer->readPixels();
    if (const char* out = std::getenv("INKWAY_SHOWCASE_PNG")) host::render::writePng(out, image);
  }
  void TearDown() override {
    engine.reset();  // its systems with it, before the window
    window.reset();
  }
  // The pixel at a screen point (bottom-left origin).
  host::Color at(int x, int y) const { return image.pixel(x, image.height - 1 - y); }

  std::unique_ptr<host::render::Window> window;
  std::unique_ptr<host::Engine> engine;
  host::render::GlRenderer* renderer = nullptr;  // owned by the engine
  host::Node* page = nullptr;
  host::render::Image image;
};

TEST_F(ShowcaseGl, ChineseGlyphsAreDrawnAsDistinctCharacters) {
  ASSERT_EQ(image.width, 750);
  auto* text = page->find("TextCard/Body/Chinese")->getComponent<host::ui::Text>();
  const host::ui::TextLayout& layout = text->layout();
  EXPECT_EQ(layout.missingGlyphs, 0);
  const host::ui::Box box = host::ui::rectOf(*text->node()).screenBox();
  // Each glyph's patch of the screenshot, as dark-ink bits; the text is dark on white.
  std::map<char32_t, std::vector<bool>> patches;
  for (const auto& g : layout.glyphs) {
    if (g.character < 0x4E00 || patches.count(g.character)) continue;
    std::vector<bool> bits;
    int ink = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const host::Color c = at(int(box.x + g.box.x + x * g.box.w / 24), int(box.y + g.box.y + y * g.box.h / 24));
        const bool dark = c.r + c.g + c.b < 1.5f;
        bits.push_back(dark);
        ink += dark;
      }
    EXPECT_GT(ink, 24) << "glyph U+" << std::hex << uint32_t(g.character) << " left no ink";
    patches[g.character] = bits;
  }
  ASSERT_GE(patches.size(), 8u);
  // Missing-glyph boxes would all look the same; real characters differ.
  for (auto a = patches.begin(); a != patches.end(); ++a)
    for (auto b = std::next(a); b != patches.end(); ++b) {
      int differ = 0;
      for (size_t i = 0; i < a->second.size(); ++i) differ += a->second[i] != b->second[i];
      EXPECT_GT(differ, 20) << std::hex << uint32_t(a->first) << " and " << uint32_t(b->first) << " look alike";
    }
}

TEST_F(ShowcaseGl, EveryTextSitsInsideItsRectangle) {
  std::vector<host::ui::Text*> texts;
  page->getComponentsInChildren(texts);
  ASSERT_GT(texts.size(), 20u);
  int checked = 0;
  for (host::ui::Text* t : texts) {
    if (t->text().empty()) continue;
    const host::ui::TextLayout& l = t->layout();
    EXPECT_EQ(l.missingGlyphs, 0) << t->node()->name() << ": " << t->text();
    const host::ui::Box box = host::ui::rectOf(*t->node()).screenBox();
    for (const auto& g : l.glyphs) {
      EXPECT_GE(g.box.x, -1.0f) << t->text();
      EXPECT_LE(g.box.x + g.box.w, box.w + 1.0f) << t->node()->name() << ": " << t->text();
      EXPECT_GE(g.box.y, -1.0f) << t->node()->name() << ": " << t->text();
      EXPECT_LE(g.box.y + g.box.h, box.h + 1.0f) << t->node()->name() << ": " << t->text();
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

TEST(RawImageGl, DrawsTheWholeTextureOrThePartItsUvRectangleNames) {
  ASSERT_TRUE(host::render::Window::displayAvailable()) << "run under xvfb-run";
  auto window = host::render::Window::open({200, 100, "raw image test", false, false});
  ASSERT_NE(window, nullptr);
  auto engine = std::make_unique<host::Engine>();
  auto& renderer = engine->adopt(std::make_unique<host::render::GlRenderer>(*window));
  host::ui::UiSystem& ui = engine->add<host::ui::UiSystem>();
  engine->add<host::ui::UiBridge>(ui, renderer);
  // Eight texels in a row, red on the left half and green on the right.
  std::vector<uint8_t> texels;
  for (int x = 0; x < 8; ++x) texels.insert(texels.end(), {uint8_t(x < 4 ? 255 : 0), uint8_t(x < 4 ? 0 : 255), 0, 255});
  const host::render::TextureHandle texture =
      renderer.createTexture(8, 1, host::render::PixelFormat::RGBA8, texels.data());
  host::Node* canvas = engine->createNode("Canvas");
  canvas->addComponent<host::ui::Canvas>();
  host::Node* node = engine->createNode("Raw", canvas);
  auto* raw = node->addComponent<host::ui::RawImage>();
  host::ui::Rect& rect = host::ui::rectOf(*node);
  rect.setAnchorMin({0, 0});
  rect.setAnchorMax({1, 1});
  rect.setSizeDelta({0, 0});
  raw->setTexture(texture);
  struct Case {
    host::render::UiRect uv;
    host::Color quarter, threeQuarters;  // at a quarter and three quarters of the width
  } cases[] = {{{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0.5f, 0, 0.5f, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}}};
  for (const Case& c : cases) {
    raw->setUvRect(c.uv);
    engine->runFrame();
    const host::render::Image image = renderer.readPixels();
    for (auto [x, want] : {std::pair{50, c.quarter}, std::pair{150, c.threeQuarters}}) {
      const host::Color got = image.pixel(x, 50);
      EXPECT_NEAR(got.r, want.r, 0.02f) << "x " << x << ", uv x " << c.uv.x;
      EXPECT_NEAR(got.g, want.g, 0.02f) << "x " << x << ", uv x " << c.uv.x;
    }
  }
  // Kept for people to look at: the right half of the texture on the right half of the screen, the whole of it on
  // the left half.
  rect.setAnchorMin({0.5f, 0});
  host::Node* whole = engine->createNode("Whole", canvas);
  whole->addComponent<host::ui::RawImage>()->setTexture(texture);
  host::ui::Rect& left = host::ui::rectOf(*whole);
  left.setAnchorMin({0, 0});
  left.setAnchorMax({0.5f, 1});
  left.setSizeDelta({0, 0});
  engine->runFrame();
  if (const char* dir = std::getenv("INKWAY_SCREENSHOT_DIR"))
    host::render::writePng(std::string(dir) + "/raw-image.png", renderer.readPixels());
  engine.reset();  // its systems with it, before the window
  window.reset();
}

}  // namespace
