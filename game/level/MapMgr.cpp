#include "game/level/MapMgr.h"

#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/node.h"

void MapMgr::Init() {
  host::Node* rig = node()->find("GameCamera");
  if (!rig) {
    host::logError("MapMgr: no child \"GameCamera\" for the camera rig");
    return;
  }
  CameraMgr* cam = rig->getComponent<CameraMgr>();
  if (!cam) cam = rig->addComponent<CameraMgr>();
  gameCamera = cam;
  cam->Init();
}

void MapMgr::update() {
  rayfix = host::Ray{{1, 1, 1}, {0, -1, 0}};
  hitfix = {};
  if (auto* world = host::engine().find<host::physics::PhysicsWorld>()) world->raycast(rayfix, 100, lamask, hitfix);
}
