#include "host/render/camera.h"

#include "host/core/node.h"
#include "host/render/screen.h"

namespace host::render {

EnabledList<Camera>& Camera::list() {
  thread_local EnabledList<Camera> l;  // an engine and its objects live on one thread
  return l;
}

float Camera::aspect() const { return m_aspect > 0 ? m_aspect : Screen::aspect(); }

void Camera::setAspectToScreen() { m_aspect = Screen::aspect(); }

CameraLens Camera::lens() const {
  CameraLens l = m_lens;
  l.aspect = aspect();
  return l;
}

Mat4 Camera::viewMatrix() const { return cameraViewMatrix(node()->position(), node()->rotation()); }

Mat4 Camera::projectionMatrix() const { return cameraProjectionMatrix(lens()); }

Ray Camera::screenPointToRay(Vec2 screenPoint) const {
  return host::screenPointToRay(node()->position(), node()->rotation(), lens(), screenPoint, Screen::size());
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  return host::worldToScreenPoint(node()->position(), node()->rotation(), lens(), world, Screen::size());
}

Camera* Camera::main() {
  for (Camera* c : list().items())
    if (c->m_mainCandidate && !c->destroyRequested()) return c;
  return nullptr;
}

}  // namespace host::render
