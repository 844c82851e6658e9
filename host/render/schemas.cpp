#include "host/render/schemas.h"

#include "host/content/schema.h"
#include "host/render/camera.h"
#include "host/render/light.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_burst.h"
#include "host/render/primitives.h"

namespace host::render {

void registerSchemas() {
  using content::schemas;
  content::registerEnum<ClearFlags>(
      {{"Color", ClearFlags::Color}, {"Depth", ClearFlags::Depth}, {"Nothing", ClearFlags::Nothing}});
  content::registerEnum<Primitive>({{"Cube", Primitive::Cube},
                                    {"Sphere", Primitive::Sphere},
                                    {"Cylinder", Primitive::Cylinder},
                                    {"Capsule", Primitive::Capsule},
                                    {"Quad", Primitive::Quad}});
  content::registerEnum<ParticleShape>({{"Circle", ParticleShape::Circle}, {"Square", ParticleShape::Square}});

  // Primitive names are checked when the template loads.
  schemas().add<MeshFilter>("MeshFilter").property<Primitive>("mesh", [](MeshFilter& f, Primitive p) {
    f.setMesh(primitiveMesh(p));
  });
  schemas()
      .add<MeshRenderer>("MeshRenderer")
      .property("material", &MeshRenderer::setMaterialName)
      .property("materials", &MeshRenderer::setMaterialNames);
  schemas().add<MergedMeshes>("MergedMeshes");
  schemas()
      .add<Camera>("Camera")
      .property("fieldOfView", &Camera::setFieldOfView)
      .property("nearClipPlane", &Camera::setNearClipPlane)
      .property("farClipPlane", &Camera::setFarClipPlane)
      .property("aspect", &Camera::setAspect)
      .property("backgroundColor", &Camera::setBackgroundColor)
      .property("clearFlags", &Camera::setClearFlags)
      .property("depth", &Camera::setDepth)
      .property("cullingMask", &Camera::setCullingMask)
      .property("main", &Camera::setMainCandidate);
  schemas()
      .add<Light>("Light")
      .property("color", &Light::setColor)
      .property("intensity", &Light::setIntensity)
      .property("ambientColor", &Light::setAmbientColor);

  // ParticleBurst's fields live in its settings record.
  auto setting = [](auto member) {
    return [member](ParticleBurst& b, auto v) { b.settings().*member = std::move(v); };
  };
  schemas()
      .add<ParticleBurst>("ParticleBurst")
      .property<int>("count", setting(&ParticleSettings::count))
      .property<float>("lifetime", setting(&ParticleSettings::lifetime))
      .property<float>("lifetimeVariation", setting(&ParticleSettings::lifetimeVariation))
      .property<float>("speed", setting(&ParticleSettings::speed))
      .property<float>("speedVariation", setting(&ParticleSettings::speedVariation))
      .property<float>("spread", setting(&ParticleSettings::spread))
      .property<float>("gravity", setting(&ParticleSettings::gravity))
      .property<float>("drag", setting(&ParticleSettings::drag))
      .property<float>("startSize", setting(&ParticleSettings::startSize))
      .property<float>("endSize", setting(&ParticleSettings::endSize))
      .property<Color>("startColor", setting(&ParticleSettings::startColor))
      .property<Color>("endColor", setting(&ParticleSettings::endColor))
      .property<std::vector<Color>>("palette", setting(&ParticleSettings::palette))
      .property<float>("spin", setting(&ParticleSettings::spin))
      .property<ParticleShape>("shape", setting(&ParticleSettings::shape))
      .property<bool>("playOnEnable", setting(&ParticleSettings::playOnEnable))
      .property<bool>("destroyWhenDone", setting(&ParticleSettings::destroyWhenDone))
      .property<uint32_t>("seed", setting(&ParticleSettings::seed));
}

}  // namespace host::render
