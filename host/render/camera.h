#pragma once
// Camera: a perspective view from its node. It looks along the node's forward (+z), right (+x) to the right of the
// screen. Cameras draw in ascending depth(), each clearing as its clearFlags say, over the whole screen.
//
//   Node* n = engine().createNode("Main Camera");
//   n->setPosition({0, 2, -10});
//   Camera* cam = n->addComponent<Camera>();
//   cam->setFieldOfView(60);
//   Ray r = cam->screenPointToRay({375, 667});   // pixels, bottom-left origin

#include "host/core/camera_math.h"
#include "host/core/component.h"
#include "host/render/registry.h"

namespace host::render {

enum class ClearFlags {
  Color,  // background colour and depth
  Depth,  // depth only: draws over the cameras before it
  Nothing,
};

class Camera : public Component {
 public:
  /// A new camera's background: a soft sky blue. The renderer also clears to it when no camera is enabled.
  static constexpr Color kDefaultBackground{0.62f, 0.84f, 0.98f, 1};

  /// Vertical field of view in degrees.
  float fieldOfView() const { return m_lens.fieldOfView; }
  void setFieldOfView(float degrees) { m_lens.fieldOfView = degrees; }
  /// Width / height. Follows the screen until set; resetAspect() makes it follow again.
  float aspect() const;
  void setAspect(float aspect) { m_aspect = aspect; }
  void resetAspect() { m_aspect = 0; }
  /// Fixes the aspect at the screen's current width / height.
  void setAspectToScreen();
  float nearClipPlane() const { return m_lens.nearClip; }
  void setNearClipPlane(float d) { m_lens.nearClip = d; }
  float farClipPlane() const { return m_lens.farClip; }
  void setFarClipPlane(float d) { m_lens.farClip = d; }
  const Color& backgroundColor() const { return m_background; }
  void setBackgroundColor(const Color& c) { m_background = c; }
  ClearFlags clearFlags() const { return m_clear; }
  void setClearFlags(ClearFlags f) { m_clear = f; }
  /// Drawing order: lower depth draws first.
  float depth() const { return m_depth; }
  void setDepth(float d) { m_depth = d; }
  /// Bit i set: nodes on layer i are drawn.
  uint32_t cullingMask() const { return m_cullingMask; }
  void setCullingMask(uint32_t mask) { m_cullingMask = mask; }
  /// Whether Camera::main() may answer this camera (true by default; UI-only or helper cameras turn it off).
  bool isMainCandidate() const { return m_mainCandidate; }
  void setMainCandidate(bool on) { m_mainCandidate = on; }

  /// The lens as it is used this frame (aspect resolved).
  CameraLens lens() const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  /// The world ray through a screen point (pixels, bottom-left origin), starting on the near plane.
  Ray screenPointToRay(Vec2 screenPoint) const;
  /// x, y in pixels; z the distance in front of the camera.
  Vec3 worldToScreenPoint(const Vec3& world) const;

  /// The main camera: the first enabled main candidate, in enabling order, on an active node; or nullptr.
  static Camera* main();
  /// Enabled cameras on active nodes, in enabling order.
  static const std::vector<Camera*>& enabled() { return list().items(); }

  void onEnable() override { list().add(this); }
  void onDisable() override { list().remove(this); }

 private:
  static EnabledList<Camera>& list();
  CameraLens m_lens;
  float m_aspect = 0;
  Color m_background = kDefaultBackground;
  ClearFlags m_clear = ClearFlags::Color;
  float m_depth = 0;
  uint32_t m_cullingMask = 0xffffffffu;
  bool m_mainCandidate = true;
};

}  // namespace host::render
