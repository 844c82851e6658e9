#pragma once
// A wheel's settings, written once: the WheelCollider component holds them (templates set them by these names), the
// wheel solver reads them every step, and the toy car of the demos and benchmarks builds its wheels from them. The
// defaults are the toy car's tuned values: with a quarter of a 100 kg car on each wheel it sags about 5 cm, rings at
// about 2.2 Hz with a damping ratio of about 0.4, and rolls out at 5 m/s less its rolling resistance.

namespace host::physics {

struct WheelSettings {
  /// m.
  float radius = 0.3f;
  /// m of suspension travel below the mount point.
  float suspensionDistance = 0.15f;
  /// N per m of compression.
  float spring = 4900;
  /// N per m/s of compression speed.
  float damper = 280;
  /// N; the spring and damper together push at most this much.
  float maxSuspensionForce = 2000;
  /// Grip along the wheel's rolling direction, as a friction coefficient.
  float forwardFriction = 1.0f;
  /// Grip across the wheel, as a friction coefficient.
  float sidewaysFriction = 1.2f;
  /// 0..1: how much of the friction's height above the centre of mass turns into roll and pitch (low keeps a toy car
  /// on its wheels).
  float rollInfluence = 0.1f;
  /// Resistance to rolling, as a fraction of the load; without it a car coasts forever.
  float rollingResistance = 0.02f;
  /// m/s of rim speed at which the motor's torque has fallen to zero (a motor's no-load speed); 0: no limit.
  float motorMaxSpeed = 5.0f;
};

}  // namespace host::physics
