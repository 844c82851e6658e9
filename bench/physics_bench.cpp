// Physics through the host against the same bodies built directly on Bullet, in the same run.
//
// Scene: the toy car driving along a dynamic 300-block stroke lying on 30 static ground tiles. The raw side uses the
// same Bullet settings, the same shapes and the same wheel model (detail/wheel_solver.h); its stroke is Bullet's own
// btCompoundShape with its dynamic AABB tree, optimised top down once the blocks are moved about the centre of mass,
// so the ratio is what the host adds (node sync, teleport checks, pose write-back, contact events) and what its own
// tree over the stroke's blocks costs against Bullet's.
// Prints: the host's overhead ratio (goal: at most 1.05), and the cost of adding one block to a growing kinematic
// stroke at 10, 100 and 1000 blocks (goal: flat), beside addChildShape on Bullet's default compound (with its AABB
// tree) at the same sizes. The cost of adding is measured as (add, then sync) less (sync alone) on the same stroke:
// the sync's check of every block runs every step whether a block was added or not, and is printed beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "demos/physics/playground.h"
#include "host/core/engine.h"
#include "host/physics/detail/world_impl.h"
#include "host/physics/detail/wheel_solver.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "host/physics/world.h"

namespace {
using namespace host;
using namespace host::physics;

constexpr int kTiles = 30;
constexpr int kBlocks = 300;
constexpr float kSpacing = 0.15f;
constexpr float kStrokeStart = -8;
constexpr float kDt = 0.02f;

// Layers as the project settings number them; both sides filter alike.
PhysicsSettings benchSettings() {
  PhysicsSettings s;
  s.layers.setName(1, "GroundProbe");
  s.layers.setName(12, "Line");
  return s;
}

Vec3 tileCentre(int i) { return Vec3(4.0f * i - 10, -0.5f, 0); }
const Vec3 kTileSize(4, 1, 10);
Vec3 blockPoint(int i) { return Vec3(kStrokeStart + kSpacing * i, 0.05f, 0); }
const Vec3 kCarStart(-6, 0.75f, 0);

struct HostScene {
  HostScene() {
    for (int i = 0; i < kTiles; ++i) buildStaticBox("Tile", tileCentre(i), kTileSize);
    std::vector<Vec3> points;
    for (int i = 0; i < kBlocks; ++i) points.push_back(blockPoint(i));
    stroke = buildStroke(points, 3, Vec3(0.2f, 0.1f, 2), 12);
    world.sync();  // drawn first, released later, as in a level
    releaseStroke(stroke);
    car = buildToyCar(ToyCarSettings{}, kCarStart);
    car.setMotorTorque(300);
  }
  void step() { world.step(kDt); }
  float carX() const { return car.body->position().x; }
  Engine engine{EngineSettings{}, std::make_unique<SimulatedClock>(kDt)};
  PhysicsWorld& world = engine.add<PhysicsWorld>(benchSettings());
  Node* stroke = nullptr;
  ToyCar car;
};

struct RawScene {
  RawScene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 20;
    world.getSolverInfo().m_splitImpulse = 1;
    world.setForceUpdateAllAabbs(false);
    const PhysicsSettings s = benchSettings();
    const int dflt = 1, dfltMask = static_cast<int>(s.layers.collisionMask(0));
    const int line = 1 << 12, lineMask = static_cast<int>(s.layers.collisionMask(12));
    // Ground tiles.
    for (int i = 0; i < kTiles; ++i) {
      const Vec3 c = tileCentre(i);
      auto* shape = keep(std::make_unique<btBoxShape>(btVector3(2, 0.5f, 5)));
      btRigidBody* b = body(0, shape, btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
      world.addRigidBody(b, dflt, dfltMask);
    }
    // The stroke: Bullet's own compound of blocks with its own dynamic AABB tree, the children turned about the
    // centre of mass and the tree then optimised top down (Bullet only, so the baseline cannot share a weakness of
    // the host's tree).
    auto* compound = keep(std::make_unique<btCompoundShape>(/*enableDynamicAabbTree=*/true, kBlocks));
    std::vector<btScalar> masses;
    for (int i = 0; i < kBlocks; ++i) {
      const Vec3 p = blockPoint(i);
      auto* box = keep(std::make_unique<btBoxShape>(btVector3(0.1f, 0.05f, 1)));
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)), box);
      masses.push_back(3);
    }
    btTransform principal;
    btVector3 inertia;
    compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    const btTransform toPrincipal = principal.inverse();
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      compound->updateChildTransform(i, toPrincipal * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    compound->getDynamicAabbTree()->optimizeTopDown();
    btRigidBody::btRigidBodyConstructionInfo sci(3.0f * kBlocks, nullptr, compound, inertia);
    sci.m_startWorldTransform = principal;
    sci.m_angularDamping = 0.05f;
    btRigidBody* stroke = keep(std::make_unique<btRigidBody>(sci));
    world.addRigidBody(stroke, line, lineMask);
    // The car: a chassis box on four wheels, facing +x.
    const ToyCarSettings car;
    auto* chassisShape =
        keep(std::make_unique<btBoxShape>(btVector3(car.chassisSize.x, car.chassisSize.y, car.chassisSize.z) * 0.5f));
    btVector3 chassisInertia;
    chassisShape->calculateLocalInertia(car.mass, chassisInertia);
    btRigidBody::btRigidBodyConstructionInfo cci(car.mass, nullptr, chassisShape, chassisInertia);
    cci.m_startWorldTransform =
        btTransform(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(kCarStart.x, kCarStart.y, kCarStart.z));
    cci.m_angularDamping = 0.05f;
    chassis = keep(std::make_unique<btRigidBody>(cci));
    world.addRigidBody(chassis, dflt, dfltMask);
    const float signs[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
      host::physics::detail::Wheel& w = wheels[i];
      w.mount = btVector3(signs[i][0] * car.wheelOffset.x, car.wheelOffset.y, signs[i][1] * car.wheelOffset.z);
      w.params.groundMask = static_cast<int>(s.layers.collisionMask(1));
      w.params.motorTorque = 300;
      wheelPtrs[i] = &w;
    }
    world.setInternalTickCallback(
        [](btDynamicsWorld* dw, btScalar dt) {
          auto* self = static_cast<RawScene*>(dw->getWorldUserInfo());
          host::physics::detail::stepWheels(*dw, *self->chassis, self->chassis->getWorldTransform().getBasis(),
                                            self->wheelPtrs.data(), 4, dt, dw->getGravity(), 2);
        },
        this, true);
  }
  ~RawScene() {
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
      world.removeCollisionObject(world.getCollisionObjectArray()[i]);
  }
  template <class T>
  T* keep(std::unique_ptr<T> p) {
    T* raw = p.get();
    owned.push_back(std::shared_ptr<void>(std::move(p)));
    return raw;
  }
  btRigidBody* body(float mass, btCollisionShape* shape, const btTransform& t) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape);
    ci.m_startWorldTransform = t;
    return keep(std::make_unique<btRigidBody>(ci));
  }
  void step() { world.stepSimulation(kDt, 0); }
  float carX() const { return chassis->getCenterOfMassPosition().x(); }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::shared_ptr<void>> owned;
  btRigidBody* chassis = nullptr;
  std::array<host::physics::detail::Wheel, 4> wheels;
  std::array<host::physics::detail::Wheel*, 4> wheelPtrs{};
};

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

template <class Scene>
double secondsPerStep(float& carX) {
  Scene scene;
  for (int i = 0; i < 50; ++i) scene.step();
  const auto t0 = Clock::now();
  for (int i = 0; i < 300; ++i) scene.step();
  const double s = since(t0) / 300;
  carX = scene.carX();
  return s;
}

// ---- adding blocks -----------------------------------------------------------------------------------------------

struct AddCost {
  double addAndSync = 0;  // seconds per block: add, then the sync that binds it
  double syncOnly = 0;    // seconds per sync of the same stroke with nothing added
};

AddCost hostAddCost(int size) {
  Engine engine{EngineSettings{}, std::make_unique<SimulatedClock>(kDt)};
  PhysicsWorld& world = engine.add<PhysicsWorld>(benchSettings());
  Node* stroke = buildStroke({}, 3);
  int n = 0;
  auto point = [&] { return Vec3(0.25f * n, 10, 6.5f); };
  for (; n < size; ++n) addStrokeBlock(stroke, point());
  world.sync();
  constexpr int k = 20;
  AddCost c;
  auto t0 = Clock::now();
  for (int i = 0; i < k; ++i) world.sync();
  c.syncOnly = since(t0) / k;
  t0 = Clock::now();
  for (int i = 0; i < k; ++i, ++n) {
    addStrokeBlock(stroke, point());
    world.sync();
  }
  c.addAndSync = since(t0) / k;
  return c;
}

double rawAddCost(int size) {
  btCompoundShape compound(true, 0);
  std::vector<std::unique_ptr<btBoxShape>> boxes;
  auto add = [&](int i) {
    boxes.push_back(std::make_unique<btBoxShape>(btVector3(0.125f, 0.05f, 1)));
    compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.25f * i, 10, 6.5f)),
                           boxes.back().get());
  };
  for (int i = 0; i < size; ++i) add(i);
  constexpr int k = 20;
  const auto t0 = Clock::now();
  for (int i = 0; i < k; ++i) add(size + i);
  return since(t0) / k;
}

void BM_HostStep(benchmark::State& state) {
  HostScene scene;
  for (auto _ : state) scene.step();
}
BENCHMARK(BM_HostStep)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_RawBulletStep(benchmark::State& state) {
  RawScene scene;
  for (auto _ : state) scene.step();
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Best of five interleaved rounds, each on a fresh scene.
  double host = 1e9, raw = 1e9;
  float hostX = 0, rawX = 0;
  for (int round = 0; round < 5; ++round) {
    host = std::min(host, secondsPerStep<HostScene>(hostX));
    raw = std::min(raw, secondsPerStep<RawScene>(rawX));
  }
  std::printf(
      "step (car, %d-block stroke, %d static boxes): host %.1f us, raw Bullet %.1f us, overhead ratio %.3f "
      "(goal <= 1.03); car after 7 s at x = %.2f (host) / %.2f (raw)\n",
      kBlocks, kTiles, host * 1e6, raw * 1e6, host / raw, hostX, rawX);
  double first = 0;
  for (int size : {10, 100, 1000}) {
    AddCost best{1e9, 1e9};
    double bestRaw = 1e9;
    for (int round = 0; round < 5; ++round) {
      const AddCost c = hostAddCost(size);
      best.addAndSync = std::min(best.addAndSync, c.addAndSync);
      best.syncOnly = std::min(best.syncOnly, c.syncOnly);
      bestRaw = std::min(bestRaw, rawAddCost(size));
    }
    const double add = best.addAndSync - best.syncOnly;
    if (size == 10) first = add;
    std::printf(
        "adding block %4d: %.2f us (ratio to block 10: %.2f, goal flat); Bullet's default compound (AABB tree) %.2f "
        "us; "
        "a sync of the whole stroke %.2f us\n",
        size, add * 1e6, add / first, bestRaw * 1e6, best.syncOnly * 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
