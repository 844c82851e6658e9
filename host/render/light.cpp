#include "host/render/light.h"

#include "host/core/node.h"

namespace host::render {

EnabledList<Light>& Light::list() {
  static EnabledList<Light> l;
  return l;
}

Vec3 Light::direction() const { return node()->forward(); }

}  // namespace host::render
