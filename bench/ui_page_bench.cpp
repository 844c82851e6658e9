// A 200-control page (50 buttons with labels, 50 texts with rich-text tags, 50 toggles, 50 filled images) laid out
// and drawn every frame through the UI system into the null renderer's UI batch. Prints the CPU time per frame,
// the ratio to a baseline measured in the same run (copying the same number of ready-made quads into a batch: the
// least any UI must do per frame), the dynamic_casts a frame makes for each UI node (goal: none; the walks find
// rectangles, graphics and layouts by kind tags), and the glyph cache's memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "host/core/engine.h"
#include "host/render/renderer.h"
#include "host/render/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"
#include "host/ui/font.h"
#include "host/ui/layout.h"
#include "host/ui/text.h"
#include "host/ui/ui_bridge.h"

#include "bench/rtti_count.h"

namespace {

using host::Vec2;

struct Page {
  Page() {
    host::render::Screen::setSize(1080, 1920);
    canvas = engine.createNode("Canvas");
    canvas->addComponent<host::ui::Canvas>();
    host::Node* grid = engine.createNode("Grid", canvas);
    host::ui::rectOf(*grid).fillParent();
    auto* g = grid->addComponent<host::ui::GridLayout>();
    g->cellSize = {170, 60};
    g->cellSpacing = {10, 6};
    g->columns = 4;
    for (int i = 0; i < 50; ++i) {
      host::Node* b = engine.createNode("Button", grid);
      b->addComponent<host::ui::Image>()->setShape(host::ui::ImageShape::RoundedRectangle);
      b->addComponent<host::ui::Button>();
      host::Node* l = engine.createNode("Label", b);
      host::ui::rectOf(*l).fillParent();
      auto* t = l->addComponent<host::ui::Text>();
      t->setText("开始 " + std::to_string(i));
      t->setAlignment(host::ui::TextAnchor::MiddleCenter);
      t->setFontSize(26);

      host::Node* tx = engine.createNode("Text", grid);
      auto* rich = tx->addComponent<host::ui::Text>();
      rich->setText("<b>关卡</b> <color=#FF6B6B>" + std::to_string(i + 1) + "</color> Level");
      rich->setFontSize(24);

      host::Node* tg = engine.createNode("Toggle", grid);
      tg->addComponent<host::ui::Image>()->setShape(host::ui::ImageShape::RoundedRectangle);
      tg->addComponent<host::ui::Toggle>();

      host::Node* bar = engine.createNode("Bar", grid);
      auto* img = bar->addComponent<host::ui::Image>();
      img->setFillMethod(host::ui::FillMethod::Horizontal);
      img->setFillAmount((i % 10) / 10.0f);
    }
    for (int i = 0; i < 3; ++i) engine.runFrame();  // glyphs rasterised, layouts cached
  }
  host::Engine engine;
  host::Node* canvas = nullptr;
  host::render::NullRenderer& renderer = engine.add<host::render::NullRenderer>();
  host::ui::UiSystem& ui = engine.add<host::ui::UiSystem>();
  host::ui::UiBridge& bridge = engine.add<host::ui::UiBridge>(ui, renderer);
};

// What a UI must do at the least each frame: hand the renderer the same quads.
struct Baseline {
  explicit Baseline(const std::vector<host::render::UiQuad>& quads) : quads(quads) {}
  void frame() {
    batch.clear();
    for (const auto& q : quads) batch.add(q);
    benchmark::DoNotOptimize(batch.quads().data());
  }
  std::vector<host::render::UiQuad> quads;
  host::render::UiBatch batch;
};

size_t nodesUnder(const host::Node* n) {
  size_t count = 1;
  for (const auto& c : n->children()) count += nodesUnder(c.get());
  return count;
}

template <class Fn>
double secondsPer(Fn&& fn, int n) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BM_UiPage200Controls(benchmark::State& state) {
  Page page;
  for (auto _ : state) page.engine.runFrame();
  state.counters["quads"] = static_cast<double>(page.renderer.lastUiQuads().size());
}
BENCHMARK(BM_UiPage200Controls)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Page page;
  Baseline base(page.renderer.lastUiQuads());
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 5; ++round) {
    best[0] = std::min(best[0], secondsPer([&] { page.engine.runFrame(); }, 200));
    best[1] = std::min(best[1], secondsPer([&] { base.frame(); }, 200));
  }
  constexpr int kCastFrames = 100;
  const uint64_t casts0 = bench::dynamicCasts();
  for (int i = 0; i < kCastFrames; ++i) page.engine.runFrame();
  const double castsPerFrame = double(bench::dynamicCasts() - casts0) / kCastFrames;
  const size_t uiNodes = nodesUnder(page.canvas);
  std::printf("dynamic_casts: %.1f a frame over %zu UI nodes, %.3f per node a frame (goal: none per node per frame)\n",
              castsPerFrame, uiNodes, castsPerFrame / double(uiNodes));
  const auto& fonts = host::ui::Fonts::shared();
  std::printf(
      "200-control page: %.1f us CPU per frame (layout, events, drawing %zu quads); copying the quads alone: "
      "%.2f us; ratio %.1f\n",
      best[0] * 1e6, base.quads.size(), best[1] * 1e6, best[0] / best[1]);
  std::printf("glyph cache: %zu glyphs, %.2f MiB (%d atlas pages of %d x %d A8)\n", fonts.glyphCount(),
              fonts.cacheBytes() / (1024.0 * 1024.0), fonts.pageCount(), host::ui::Fonts::kAtlasSize,
              host::ui::Fonts::kAtlasSize);
  benchmark::Shutdown();
  return 0;
}
