#include "game/level/CameraMgr.h"

#include "host/core/node.h"
#include "host/render/camera.h"

void CameraMgr::Init() {
  host::Node* cam = node()->find("Camera");
  gameCamera = cam ? cam->getComponent<host::render::Camera>() : nullptr;
  startCameraPos = node()->find("StartCameraPos");
  gameCameraPos = node()->find("GameCameraPos");
}

void CameraMgr::SetCameraPos(host::Vec3 pos, float lerp) {
  if (lerp == 1) {
    node()->setPosition(pos);
    return;
  }
  const host::Vec3 from = node()->position();
  node()->setPosition(from + (pos - from) * lerp);
}

void CameraMgr::SetLocalRotation(host::Vec3 angles, float time) {
  host::render::Camera* cam = gameCamera.get();
  if (!cam) return;
  lastRotLocalTween.kill();
  lastRotLocalTween = host::tween::localRotateTo(cam->node(), angles, time);
}

void CameraMgr::SetLocalPos(host::Vec3 pos, float time) {
  host::render::Camera* cam = gameCamera.get();
  if (!cam) return;
  lastMoveLocalTween.kill();
  lastMoveLocalTween = host::tween::localMoveTo(cam->node(), pos, time);
}
