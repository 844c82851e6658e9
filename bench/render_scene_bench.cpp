// Renders a level-like scene (200 static boxes, a toy car, a 500-block stroke, confetti) in a 750x1334 window with
// the OpenGL renderer — under Xvfb, Mesa's software rasteriser — and prints time per frame and draw calls, each
// against a baseline measured in the same run: an empty frame (clear and present only) and the same scene with a
// 5-block stroke. Goal: the scene frame fits in 1/60 s, and the stroke's length does not change the draw calls.
//
//   xvfb-run -a -s "-screen 0 800x1400x24" build/<preset>/bench/bench_render_scene
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "demos/render/showcase.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/reference_screen.h"
#include "host/render/camera.h"
#include "host/render/gl_renderer.h"
#include "host/render/png_io.h"

using namespace host;
using namespace host::render;

namespace {

struct Rig {
  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;  // owns the renderer; goes before the window
  GlRenderer* renderer = nullptr;
};

Rig* g_rig = nullptr;

enum class SceneKind { Empty, Stroke5, Stroke500 };

void build(SceneKind kind) {
  Engine& e = *g_rig->engine;
  for (Scene* s : e.scenes())
    while (!s->roots().empty()) e.destroyImmediate(s->roots().front().get());
  if (kind == SceneKind::Empty) {
    e.createNode("Camera")->addComponent<Camera>();
    return;
  }
  ShowcaseOptions o;
  o.strokeBlocks = kind == SceneKind::Stroke5 ? 5 : 500;
  buildShowcase(e, o);
  for (int i = 0; i < 5; ++i) e.runFrame();  // meshes uploaded, confetti under way
}

void frame() {
  g_rig->engine->runFrame();
  glFinish();  // count the rasteriser's work in the frame, not in the next one
}

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Measure {
  double wall = 0, cpu = 0;
  int drawCalls = 0;
};

// Best of `rounds` runs of `frames` frames: wall time and the main thread's CPU time per frame.
Measure measure(SceneKind kind, int rounds, int frames) {
  build(kind);
  Measure best{1e9, 1e9, 0};
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadCpuSeconds();
    for (int i = 0; i < frames; ++i) frame();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
    const double cpu = (threadCpuSeconds() - c0) / frames;
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, cpu);
  }
  best.drawCalls = g_rig->renderer->stats().drawCalls;
  return best;
}

void BM_RenderFrame(benchmark::State& state) {
  const auto kind = SceneKind(state.range(0));
  build(kind);
  for (auto _ : state) frame();
  state.counters["draw_calls"] = g_rig->renderer->stats().drawCalls;
  state.counters["mesh_renderers"] = g_rig->renderer->stats().meshRenderers;
}
BENCHMARK(BM_RenderFrame)
    ->Arg(int(SceneKind::Empty))
    ->Arg(int(SceneKind::Stroke5))
    ->Arg(int(SceneKind::Stroke500))
    ->ArgName("scene")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!Window::displayAvailable()) {
    std::fprintf(stderr, "bench_render_scene draws in a window: run it under xvfb-run\n");
    return 1;
  }
  setLogToStderr(false);
  Rig rig;
  rig.window = Window::open({host::kReferenceWidth, host::kReferenceHeight, "Inkway render benchmark", false, false});
  if (!rig.window) {
    std::fprintf(stderr, "no OpenGL window could be opened\n");
    return 1;
  }
  rig.engine = std::make_unique<Engine>();
  rig.renderer = &rig.engine->adopt(std::make_unique<GlRenderer>(*rig.window));
  g_rig = &rig;

  benchmark::RunSpecifiedBenchmarks();

  const Measure empty = measure(SceneKind::Empty, 5, 30);
  const Measure five = measure(SceneKind::Stroke5, 5, 30);
  const Measure full = measure(SceneKind::Stroke500, 5, 30);
  if (const char* shot = std::getenv("INKWAY_BENCH_SCREENSHOT")) writePng(shot, rig.renderer->readPixels());
  std::printf("%dx%d, %s\n", host::kReferenceWidth, host::kReferenceHeight,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("empty frame:            %6.2f ms wall, %6.2f ms main-thread CPU, %d draw calls\n", empty.wall * 1e3,
              empty.cpu * 1e3, empty.drawCalls);
  std::printf("scene, 5-block stroke:  %6.2f ms wall, %6.2f ms main-thread CPU, %d draw calls\n", five.wall * 1e3,
              five.cpu * 1e3, five.drawCalls);
  std::printf("scene, 500-block stroke:%6.2f ms wall, %6.2f ms main-thread CPU, %d draw calls\n", full.wall * 1e3,
              full.cpu * 1e3, full.drawCalls);
  std::printf(
      "scene / empty frame: %.2f (wall), %.2f (CPU); 500-block / 5-block stroke: %.2f (wall), draw calls %d vs %d\n",
      full.wall / empty.wall, full.cpu / empty.cpu, full.wall / five.wall, full.drawCalls, five.drawCalls);
  std::printf("scene at %.0f frames per second (goal: 60)\n", 1.0 / full.wall);
  g_rig = nullptr;
  rig.engine.reset();
  rig.window.reset();
  benchmark::Shutdown();
  return 0;
}
