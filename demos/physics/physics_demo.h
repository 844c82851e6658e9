#pragma once
// The physics playground: the toy car on a ground with a 2 m gap; a stroke of blocks is drawn above the gap, dropped
// across it, and the car drives over it to the far side, where it brakes. Drawn with primitive meshes and a camera
// that follows the car; headless it runs the same and logs the car's progress once a second.
//
// Timeline (game time): 0.5 s the stroke is dropped, 1.5 s the car drives at 300 N·m per wheel, past x = 9 it
// brakes at 10000 N·m. The car's tuned values are those of ToyCarSettings (playground.h).

#include "host/core/engine.h"

namespace host::physics {

struct PhysicsDemo {
  Node* root = nullptr;
  Node* car = nullptr;     // the car's body node
  Node* stroke = nullptr;  // the dropped stroke
};

/// Builds the playground in the active scene. A PhysicsWorld must exist.
PhysicsDemo buildPhysicsDemo(Engine& engine);

}  // namespace host::physics
