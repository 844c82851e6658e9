#pragma once
// Template fields of the physics components, and layer names in templates.

#include "host/physics/layers.h"

namespace host::physics {

/// Registers RigidBody, BoxCollider and WheelCollider with the content field schemas, and lets templates write a
/// node's layer by its name in `layers` (the project's layers: loadPhysicsSettings(...).layers).
///
///   {"type": "RigidBody", "mass": 100, "isKinematic": true, "useGravity": false}
///   {"type": "BoxCollider", "size": [0.7, 0.35, 1.2], "center": [0, 0, 0], "isTrigger": false}
///   {"type": "WheelCollider", "radius": 0.3, "suspensionDistance": 0.15, "spring": 4900, "damper": 280}
void registerSchemas(const Layers& layers);

}  // namespace host::physics
