#pragma once
// The camera rig on the node "GameCamera": the rig's node moves, its child "Camera" turns and slides with tweens.
#include "host/core/component.h"
#include "host/core/math.h"
#include "host/core/object.h"
#include "host/render/camera.h"
#include "host/tween/tween.h"

class CameraMgr : public host::Component {
 public:
  host::Weak<host::render::Camera> gameCamera;
  /// The children "StartCameraPos" and "GameCameraPos", kept for callers.
  host::Weak<host::Node> startCameraPos, gameCameraPos;
  host::tween::TweenHandle lastRotLocalTween, lastMoveLocalTween;

  /// Finds the camera on the child "Camera" and the two position markers.
  void Init();
  host::render::Camera* GetCamera() const { return gameCamera.get(); }
  /// Puts the rig on `pos` when `lerp` is 1; otherwise moves it that fraction of the way there.
  void SetCameraPos(host::Vec3 pos, float lerp);
  /// Stops the running rotation tween where it is and tweens the camera's local rotation to `angles` (Euler
  /// degrees, the shortest way) over `time` seconds.
  void SetLocalRotation(host::Vec3 angles, float time);
  /// The same for the camera's local position.
  void SetLocalPos(host::Vec3 pos, float time);
};
