// A frame with 10,000 updating components, with and without 10,000 sleeping routines beside them.
//
// The two worlds are built alike, so their memory layout is the same: starting a routine allocates (its coroutine
// frame and what the scheduler keeps) between one component and the next, which spreads the components over more
// cache lines. The world without sleepers starts the same routines as it is built and stops them all before it is
// timed: its components lie where the other world's do, beside freed memory instead of sleeping frames, and the only
// difference left is the sleeping routines themselves.
//
// Prints the ratio frame-with-sleepers / frame-without as the median of many interleaved rounds with its spread
// (goal: at most 1.02, with a spread small enough to tell 2 % apart), and the update cost per component.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/core/engine.h"

namespace {
struct Spinner : host::Component {
  float angle = 0;
  void update() override { angle += host::time().deltaTime; }
};

host::Routine sleeper() { co_await host::waitSeconds(1e9); }

struct World {
  explicit World(bool sleepers) {
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 10000; ++i) {
      auto* c = engine.createNode("n")->addComponent<Spinner>();
      c->startRoutine(sleeper());
      spinners.push_back(c);
    }
    if (!sleepers)
      for (Spinner* c : spinners) c->stopAllRoutines();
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
  // The ratio, measured in this run: each world is built and timed in a child process forked from this one, so
  // both kinds start from the same heap (a world built after another would reuse its freed memory in whatever order
  // it was freed, and its layout would differ from round to round). The kinds alternate; each round's time is the
  // best of five passes of 300 frames; the median of 81 rounds' ratios, half their interquartile range and the
  // median's 95 % interval. `--rounds N` takes more rounds where the machine is too noisy to resolve 2 % in 81.
  int rounds = 81;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(9, std::atoi(argv[i + 1])) | 1;
  auto timedInChild = [](bool sleepers) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      double best = 1e9;
      {
        World w(sleepers);
        for (int pass = 0; pass < 5; ++pass) best = std::min(best, secondsPerFrame(w, 300));
      }
      if (write(fds[1], &best, sizeof best) != sizeof best) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    double best = 0;
    if (read(fds[0], &best, sizeof best) != sizeof best) std::abort();
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return best;
  };
  std::vector<double> ratios, without, with;
  for (int round = 0; round < rounds; ++round) {
    const double a = timedInChild(false), b = timedInChild(true);
    without.push_back(a);
    with.push_back(b);
    ratios.push_back(b / a);
  }
  if (std::getenv("FRAME_TRACE"))
    for (int r = 0; r < rounds; ++r) std::fprintf(stderr, "%.2f %.2f\n", without[r] * 1e6, with[r] * 1e6);
  std::sort(ratios.begin(), ratios.end());
  std::sort(without.begin(), without.end());
  std::sort(with.begin(), with.end());
  const double median = ratios[rounds / 2];
  const double spread = (ratios[rounds * 3 / 4] - ratios[rounds / 4]) / 2;
  // The median's 95 % interval from the rounds' spread (sigma ~ IQR / 1.349, the median's standard error
  // ~ 1.2533 sigma / sqrt(n)).
  const double interval = 1.96 * 1.2533 * (2 * spread / 1.349) / std::sqrt(double(rounds));
  std::printf(
      "frame without sleepers (same layout: routines started and stopped): %.1f us, with 10000 sleeping routines: "
      "%.1f us, ratio %.3f (rounds' spread +- %.3f, the median's 95 %% interval +- %.3f over %d rounds; goal <= 1.02, "
      "resolving "
      "0.02: %s)\n",
      without[rounds / 2] * 1e6, with[rounds / 2] * 1e6, median, spread, interval, rounds,
      interval <= 0.01 ? "yes" : "no");
  std::printf("update dispatch: %.2f ns per component\n", without[rounds / 2] * 1e9 / 10000);
  benchmark::Shutdown();
  return 0;
}
