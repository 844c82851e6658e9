// The physics step of the stroke scene, the same program built for the desktop (bench preset) and for the
// browser (web preset, run under Node): bench/web/run runs both in one run and prints the ratio, WebAssembly /
// native (goal: at most 2.0).
//
// Scene: the toy car driving along a dynamic 300-block stroke lying on 30 static ground tiles, through the host
// (physics_bench.cpp's host side). Each round builds the scene anew, lets it settle for 50 steps and times the
// next 500 steps of 0.02 s; the figure is the median of 7 rounds, in microseconds a step. The car's position after
// the steps is printed too: both builds must end at the same place (the same work), or the ratio means nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "demos/physics/playground.h"
#include "host/core/engine.h"
#include "host/physics/rigid_body.h"
#include "host/physics/world.h"

namespace {
using namespace host;
using namespace host::physics;

constexpr int kTiles = 30;
constexpr int kBlocks = 300;
constexpr float kDt = 0.02f;
constexpr int kSettle = 50;
constexpr int kSteps = 500;
constexpr int kRounds = 7;

PhysicsSettings sceneSettings() {
  PhysicsSettings s;
  s.layers.setName(1, "GroundProbe");
  s.layers.setName(12, "Line");
  return s;
}

struct Result {
  double microsPerStep = 0;
  float carX = 0;
};

Result round() {
  Engine engine{EngineSettings{}, std::make_unique<SimulatedClock>(kDt)};
  PhysicsWorld& world = engine.add<PhysicsWorld>(sceneSettings());
  for (int i = 0; i < kTiles; ++i) buildStaticBox("Tile", Vec3(4.0f * i - 10, -0.5f, 0), Vec3(4, 1, 10));
  std::vector<Vec3> points;
  for (int i = 0; i < kBlocks; ++i) points.push_back(Vec3(-8 + 0.15f * i, 0.05f, 0));
  Node* stroke = buildStroke(points, 3, Vec3(0.2f, 0.1f, 2), 12);
  world.sync();
  releaseStroke(stroke);
  ToyCar car = buildToyCar(ToyCarSettings{}, Vec3(-6, 0.75f, 0));
  car.setMotorTorque(300);
  for (int i = 0; i < kSettle; ++i) world.step(kDt);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) world.step(kDt);
  const auto t1 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::micro>(t1 - t0).count() / kSteps, car.body->position().x};
}
}  // namespace

int main() {
  std::vector<double> times;
  float carX = 0;
  for (int r = 0; r < kRounds; ++r) {
    const Result res = round();
    times.push_back(res.microsPerStep);
    carX = res.carX;
  }
  std::sort(times.begin(), times.end());
  std::printf("stroke scene step: %.1f us (median of %d rounds of %d steps), car at x = %.3f\n", times[kRounds / 2],
              kRounds, kSteps, static_cast<double>(carX));
  return 0;
}
