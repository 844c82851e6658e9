#pragma once
// A rigid body: makes its node and the colliders on it and below it one simulated body (see world.h).
//
// Dynamic bodies move their node; kinematic bodies follow their node and push dynamic ones out of the way, reading
// zero velocity. Every switch works both ways, at any time. A body simulates once it has at least one solid collider.

#include "host/core/component.h"
#include "host/core/math.h"

namespace host::physics {

namespace detail {
struct Body;
struct WorldImpl;
}  // namespace detail

class RigidBody : public Component {
 public:
  RigidBody() = default;
  ~RigidBody() override;

  /// kg; used while dynamic. Typical: 100 for the toy car, 2 to 5 per block of a stroke.
  float mass() const { return m_mass; }
  void setMass(float kg);

  bool isKinematic() const { return m_kinematic; }
  /// Kinematic: follows its node, ignores forces. Switching back to dynamic starts the body at rest.
  void setKinematic(bool on);

  bool useGravity() const { return m_useGravity; }
  void setUseGravity(bool on);

  /// Fractions of the linear and angular velocity lost per second (0..1).
  float linearDamping() const { return m_linearDamping; }
  float angularDamping() const { return m_angularDamping; }
  void setDamping(float linear, float angular);

  /// Per world axis, how much of the motion the simulation lets through: 1 free, 0 locked. A body kept in the
  /// plane z = const with rotation only about z: linear (1, 1, 0), angular (0, 0, 1). Default (1, 1, 1) both.
  Vec3 linearFactor() const { return m_linearFactor; }
  Vec3 angularFactor() const { return m_angularFactor; }
  void setLinearFactor(const Vec3& f);
  void setAngularFactor(const Vec3& f);

  /// m/s, world space (zero while kinematic). Set through the linear factor: a locked axis takes nothing.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  /// rad/s, world space (zero while kinematic). Set through the angular factor.
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);

  /// N, world space, at the centre of mass, for the next step.
  void addForce(const Vec3& force);
  /// N·s, world space, at the centre of mass, now.
  void addImpulse(const Vec3& impulse);

  /// The centre of mass, world space (the node's position while the body is not simulating).
  Vec3 worldCenterOfMass() const;
  /// True while the body is in the simulation (enabled, active node, at least one solid collider).
  bool simulating() const;
  /// True while Bullet has put the body to sleep (it wakes when touched or changed).
  bool sleeping() const;

  void onEnable() override;
  void onDisable() override;

  /// Internal.
  detail::Body* body() const { return m_body; }

 private:
  friend struct detail::WorldImpl;
  detail::Body* m_body = nullptr;
  float m_mass = 1;
  bool m_kinematic = false;
  bool m_useGravity = true;
  float m_linearDamping = 0;
  float m_angularDamping = 0.05f;
  Vec3 m_linearFactor{1};
  Vec3 m_angularFactor{1};
};

}  // namespace host::physics
