#include "host/physics/detail/wheel_solver.h"

#include <algorithm>
#include <cmath>

namespace host::physics::detail {
namespace {

// Passes of the friction solve; wheels of one chassis share the body, so they settle together.
constexpr int kFrictionPasses = 4;
// The sweep starts this fraction of the radius above the mount, so a wheel pressed past its bump stop still finds
// the ground instead of starting inside it.
constexpr float kSweepLift = 0.5f;
// Caps every impulse bound: torques up to any size stay finite.
constexpr float kImpulseCap = 1e12f;
constexpr float kTwoPi = 6.28318530718f;

struct GroundSweep : btCollisionWorld::ClosestConvexResultCallback {
  GroundSweep(const btVector3& from, const btVector3& to, const btCollisionObject* self, int group, int mask)
      : ClosestConvexResultCallback(from, to), m_self(self) {
    m_collisionFilterGroup = group;
    m_collisionFilterMask = mask;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == m_self || !obj->hasContactResponse()) return false;
    return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0 &&
           (m_collisionFilterGroup & proxy->m_collisionFilterMask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btScalar f = ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    m_child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return f;
  }
  const btCollisionObject* m_self;
  int m_child = -1;
};

btRigidBody* movableGround(const btCollisionObject* obj) {
  btRigidBody* rb = const_cast<btRigidBody*>(btRigidBody::upcast(obj));
  return rb && !rb->isStaticOrKinematicObject() ? rb : nullptr;
}

btVector3 groundVelocity(const btCollisionObject* obj, const btVector3& point) {
  const btRigidBody* rb = btRigidBody::upcast(obj);
  if (!rb || rb->isStaticObject()) return btVector3(0, 0, 0);
  return rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition());
}

void applyPair(btRigidBody& chassis, const btVector3& lever, btRigidBody* ground, const btVector3& groundLever,
               const btVector3& impulse) {
  chassis.applyImpulse(impulse, lever);
  if (ground) ground->applyImpulse(-impulse, groundLever);
}

}  // namespace

void resetWheel(WheelState& s) {
  s.grounded = false;
  s.ground = nullptr;
  s.groundChild = -1;
  s.compression = 0;
  s.suspensionForce = 0;
  s.rpm = 0;
  s.normalImpulse = s.driveImpulse = s.brakeImpulse = s.sideImpulse = 0;
}

namespace {

// The chassis' frame over one step: its centre of mass transform and the car's axes in world space.
struct ChassisFrame {
  const btTransform& t;
  const btMatrix3x3& axes;
  btVector3 up, ahead, com;
};

// Step 1 for one wheel: sweeps for the ground under it; on the ground, pushes chassis and ground apart by the spring
// and damper and sets the contact frame the grip works in.
void pushSpring(btCollisionWorld& world, btRigidBody& chassis, const ChassisFrame& f, Wheel& w, float dt,
                int probeGroup) {
  WheelState& s = w.state;
  const WheelParams& p = w.params;
  s.normalImpulse = s.driveImpulse = s.brakeImpulse = s.sideImpulse = 0;
  const float radius = std::max(p.radius, 0.01f);
  const float travel = std::max(p.suspensionDistance, 0.0f);
  const float lift = radius * kSweepLift;
  const btVector3 mount = f.t * w.mount;
  const btVector3 from = mount + f.up * lift, to = mount - f.up * travel;
  btSphereShape sphere(radius);
  GroundSweep sweep(from, to, &chassis, probeGroup, p.groundMask);
  world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                        btTransform(btQuaternion::getIdentity(), to), sweep, 0);
  if (!sweep.hasHit()) {
    s.grounded = false;
    s.ground = nullptr;
    s.groundChild = -1;
    s.compression = 0;
    s.suspensionForce = 0;
    s.rpm *= 0.98f;  // a wheel in the air slowly stops turning
    s.spin = std::fmod(s.spin + s.rpm / 60.0f * kTwoPi * dt, kTwoPi);
    return;
  }
  s.grounded = true;
  s.ground = sweep.m_hitCollisionObject;
  s.groundChild = sweep.m_child;
  s.point = sweep.m_hitPointWorld;
  s.normal = sweep.m_hitNormalWorld.fuzzyZero() ? f.up : sweep.m_hitNormalWorld.normalized();
  if (s.normal.dot(f.up) < 0) s.normal = -s.normal;
  const float length = sweep.m_closestHitFraction * (travel + lift) - lift;
  s.compression = std::clamp(travel - length, 0.0f, travel + lift);

  const btVector3 rel = s.point - f.com;
  const btVector3 vrel = chassis.getVelocityInLocalPoint(rel) - groundVelocity(s.ground, s.point);
  const float compressionSpeed = -vrel.dot(f.up);
  const float force =
      std::clamp(p.spring * s.compression + p.damper * compressionSpeed, 0.0f, std::max(p.maxSuspensionForce, 0.0f));
  s.suspensionForce = force;
  s.normalImpulse = force * dt;
  btRigidBody* ground = movableGround(s.ground);
  if (ground) ground->activate();
  applyPair(chassis, rel, ground, ground ? s.point - ground->getCenterOfMassPosition() : btVector3(0, 0, 0),
            s.normal * s.normalImpulse);

  // The contact frame: rolling direction in the ground plane, and across it.
  btVector3 fwd = f.ahead - s.normal * s.normal.dot(f.ahead);
  if (fwd.fuzzyZero()) fwd = s.normal.cross(f.axes.getColumn(0));
  s.forward = fwd.normalized();
  s.side = s.normal.cross(s.forward).normalized();
  // Friction pushes at the contact with its height above the centre of mass scaled down (roll influence).
  s.lever = rel - f.up * (rel.dot(f.up) * (1.0f - std::clamp(p.rollInfluence, 0.0f, 1.0f)));
}

// Step 2, one pass for one grounded wheel: the drive (worked out on the first pass), the brake and the side grip as
// sequential impulses, the accumulated pair kept inside the ellipse of the wheel's load.
void solveGrip(btRigidBody& chassis, const btVector3& com, Wheel& w, float dt, const btVector3& gravity, int pass) {
  WheelState& s = w.state;
  const WheelParams& p = w.params;
  btRigidBody* ground = movableGround(s.ground);
  const btVector3 groundLever = ground ? s.point - ground->getCenterOfMassPosition() : btVector3(0, 0, 0);
  const btVector3 vrel = chassis.getVelocityInLocalPoint(s.lever) - groundVelocity(s.ground, s.point);
  const float vf = vrel.dot(s.forward), vs = vrel.dot(s.side);
  // What gravity will add before the next step moves the car.
  const float gf = gravity.dot(s.forward) * dt, gs = gravity.dot(s.side) * dt;
  float denomF = chassis.computeImpulseDenominator(com + s.lever, s.forward);
  float denomS = chassis.computeImpulseDenominator(com + s.lever, s.side);
  if (ground) {
    denomF += ground->computeImpulseDenominator(s.point, s.forward);
    denomS += ground->computeImpulseDenominator(s.point, s.side);
  }
  const float massF = denomF > 0 ? 1.0f / denomF : 0, massS = denomS > 0 ? 1.0f / denomS : 0;
  const float radius = std::max(p.radius, 0.01f);

  if (pass == 0) {
    // The motor's torque falls off linearly towards its no-load speed.
    float taper = 1;
    if (p.motorMaxSpeed > 0 && p.motorTorque != 0)
      taper = std::clamp(1.0f - vf * (p.motorTorque > 0 ? 1.0f : -1.0f) / p.motorMaxSpeed, 0.0f, 1.0f);
    s.driveImpulse = std::clamp(p.motorTorque / radius * dt * taper, -kImpulseCap, kImpulseCap);
  }
  const float brakeLimit = std::min(
      std::max(p.brakeTorque, 0.0f) / radius * dt + std::max(p.rollingResistance, 0.0f) * s.normalImpulse, kImpulseCap);
  const float oldLong = s.driveImpulse * (pass == 0 ? 0.0f : 1.0f) + s.brakeImpulse;
  const float oldSide = s.sideImpulse;
  // The brake resists whatever rolling is left after the drive, up to its limit.
  const float vfAfterDrive = vf + (pass == 0 ? s.driveImpulse * denomF : 0.0f);
  float brake = std::clamp(s.brakeImpulse - massF * (vfAfterDrive + gf), -brakeLimit, brakeLimit);
  float longTotal = s.driveImpulse + brake;
  float sideTotal = s.sideImpulse - massS * (vs + gs);
  // Grip: the accumulated pair stays inside the ellipse of this wheel's load.
  const float limF = std::max(p.forwardFriction, 0.0f) * s.normalImpulse;
  const float limS = std::max(p.sidewaysFriction, 0.0f) * s.normalImpulse;
  const float ef = limF > 0 ? longTotal / limF : (longTotal != 0 ? 1e9f : 0);
  const float es = limS > 0 ? sideTotal / limS : (sideTotal != 0 ? 1e9f : 0);
  const float e = std::sqrt(ef * ef + es * es);
  if (e > 1) {
    longTotal = limF > 0 ? longTotal / e : 0;
    sideTotal = limS > 0 ? sideTotal / e : 0;
  }
  s.brakeImpulse = longTotal - s.driveImpulse;
  s.sideImpulse = sideTotal;
  const btVector3 impulse = s.forward * (longTotal - oldLong) + s.side * (sideTotal - oldSide);
  chassis.applyImpulse(impulse, s.lever);
  if (ground) ground->applyImpulse(-impulse, groundLever);
}

// Step 3 for one grounded wheel: its turning speed and angle, for drawing.
void spinWheel(const btRigidBody& chassis, const btVector3& com, Wheel& w, float dt) {
  WheelState& s = w.state;
  const float radius = std::max(w.params.radius, 0.01f);
  const btVector3 vrel = chassis.getVelocityInLocalPoint(s.point - com) - groundVelocity(s.ground, s.point);
  s.rpm = vrel.dot(s.forward) / (kTwoPi * radius) * 60.0f;
  s.spin = std::fmod(s.spin + s.rpm / 60.0f * kTwoPi * dt, kTwoPi);
}

}  // namespace

void stepWheels(btCollisionWorld& world, btRigidBody& chassis, const btMatrix3x3& axes, Wheel* const* wheels,
                size_t count, float dt, const btVector3& gravity, int probeGroup) {
  if (dt <= 0) return;
  const btTransform& t = chassis.getCenterOfMassTransform();
  const ChassisFrame frame{t, axes, axes.getColumn(1), axes.getColumn(2), t.getOrigin()};
  // 1. find the ground, push on the springs
  for (size_t i = 0; i < count; ++i) pushSpring(world, chassis, frame, *wheels[i], dt, probeGroup);
  // 2. drive, brake and side grip, as sequential impulses within each wheel's grip
  for (int pass = 0; pass < kFrictionPasses; ++pass)
    for (size_t i = 0; i < count; ++i)
      if (wheels[i]->state.grounded && wheels[i]->state.normalImpulse > 0)
        solveGrip(chassis, frame.com, *wheels[i], dt, gravity, pass);
  // 3. spin, for drawing the wheels
  for (size_t i = 0; i < count; ++i)
    if (wheels[i]->state.grounded) spinWheel(chassis, frame.com, *wheels[i], dt);
}

}  // namespace host::physics::detail
