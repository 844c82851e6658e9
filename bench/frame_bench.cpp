// A frame with 10,000 updating components, with and without 10,000 sleeping routines beside them.
// Prints the ratio frame-with-sleepers / frame-without (goal: at most 1.05) and the update cost per component.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "host/core/engine.h"

namespace {
struct Spinner : host::Component {
  float angle = 0;
  void update() override { angle += host::time().deltaTime; }
};

host::Routine sleeper() { co_await host::waitSeconds(1e9); }

struct World {
  explicit World(bool sleepers) {
    for (int i = 0; i < 10000; ++i) {
      auto* c = engine.createNode("n")->addComponent<Spinner>();
      if (sleepers) c->startRoutine(sleeper());
    }
    engine.runFrame();
  }
  host::Engine engine;
};

double secondsPerFrame(World& w, int frames) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) w.engine.runFrame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_FrameWith10kComponents(benchmark::State& state) {
  World w(state.range(0) != 0);
  for (auto _ : state) w.engine.runFrame();
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith10kComponents)->Arg(0)->Arg(1)->ArgName("sleepers")->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The ratio, measured in this run: one world at a time (one engine is current), best of five rounds each,
  // the two kinds interleaved.
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 5; ++round)
    for (int kind = 0; kind < 2; ++kind) {
      World w(kind == 1);
      best[kind] = std::min(best[kind], secondsPerFrame(w, 200));
    }
  std::printf("frame without sleepers: %.1f us, with 10000 sleeping routines: %.1f us, ratio %.3f (goal <= 1.05)\n",
              best[0] * 1e6, best[1] * 1e6, best[1] / best[0]);
  std::printf("update dispatch: %.2f ns per component\n", best[0] * 1e9 / 10000);
  benchmark::Shutdown();
  return 0;
}
