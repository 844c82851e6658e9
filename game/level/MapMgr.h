#pragma once
// A map scene's manager: builds the camera rig at start and probes the ground below a fixed point every frame.
// The effect player shows effects only while one is alive.
#include <cstdint>

#include "game/core/Singleton.h"
#include "game/level/CameraMgr.h"
#include "host/core/camera_math.h"
#include "host/physics/world.h"

class MapMgr : public ComponentSingleton<MapMgr> {
 public:
  host::Weak<CameraMgr> gameCamera;
  host::Ray rayfix;
  host::physics::RaycastHit hitfix;
  /// Layers 0 and 10.
  uint32_t lamask = 1025;

  void start() override { Init(); }
  /// Adds the camera rig to the child "GameCamera" and initialises it.
  void Init();
  void MapInit() {}
  /// Casts the ground probe: from (1, 1, 1) straight down, up to 100 units, against `lamask`.
  void update() override;
};
