#include "host/render/light.h"

#include "host/core/node.h"

namespace host::render {

EnabledList<Light>& Light::list() {
  thread_local EnabledList<Light> l;  // an engine and its objects live on one thread
  return l;
}

Vec3 Light::direction() const { return node()->forward(); }

}  // namespace host::render
