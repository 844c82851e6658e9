// Rendering components written in templates: a confetti effect with a mesh and a camera, loaded through the field
// schemas and instantiated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_burst.h"
#include "host/render/primitives.h"
#include "host/render/schemas.h"
#include "tests/support/quiet_log.h"

using namespace host;
using namespace host::render;

namespace {

TEST(RenderSchemas, ATemplateSetsEveryKindOfRenderingField) {
  registerSchemas();
  MaterialLibrary::global().add(std::make_shared<Material>("Confetti"));
  std::string error;
  auto t = content::Template::fromSource(R"({
    "name": "ef_confetti",
    "components": [{"type": "ParticleBurst", "count": 12, "shape": "Square", "spread": 45, "destroyWhenDone": true,
                    "palette": ["#FF0000", [0, 1, 0]], "endColor": "#FFFFFF00", "seed": 3}],
    "children": [
      {"name": "Cube", "components": [{"type": "MeshFilter", "mesh": "Capsule"},
                                      {"type": "MeshRenderer", "material": "Confetti"}]},
      {"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 40, "clearFlags": "Depth", "main": false,
                                      "backgroundColor": "#102030"}]}]})",
                                         "Levels/Prefab/ef_confetti", content::AssetKind::Template, error);
  ASSERT_NE(t, nullptr) << error;
  Engine engine;
  Node* fx = t->instantiate();
  auto* burst = fx->getComponent<ParticleBurst>();
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->settings().count, 12);
  EXPECT_EQ(burst->settings().shape, ParticleShape::Square);
  EXPECT_EQ(burst->settings().spread, 45);
  EXPECT_TRUE(burst->settings().destroyWhenDone);
  ASSERT_EQ(burst->settings().palette.size(), 2u);
  EXPECT_EQ(burst->settings().palette[1], (Color{0, 1, 0, 1}));
  EXPECT_EQ(burst->settings().endColor.a, 0);
  EXPECT_EQ(fx->find("Cube")->getComponent<MeshFilter>()->mesh(), primitiveMesh(Primitive::Capsule));
  EXPECT_EQ(fx->find("Cube")->getComponent<MeshRenderer>()->material()->name(), "Confetti");
  auto* cam = fx->find("Eye")->getComponent<Camera>();
  EXPECT_EQ(cam->fieldOfView(), 40);
  EXPECT_EQ(cam->clearFlags(), ClearFlags::Depth);
  EXPECT_FALSE(cam->isMainCandidate());
  engine.runFrame();
  EXPECT_EQ(burst->particles().size(), 12u);
}

TEST(RenderSchemas, UnknownPrimitivesAndShapesStopTheTemplateLoadingAndSayWhich) {
  registerSchemas();
  struct Case {
    const char* component;
    std::vector<const char*> says;  // in the loader's error
  };
  const Case cases[] = {
      {R"({"type": "MeshFilter", "mesh": "Teapot"})", {"MeshFilter", "mesh", "Teapot"}},
      {R"({"type": "ParticleBurst", "shape": "Star"})", {"ParticleBurst", "shape", "Star"}},
      {R"({"type": "Camera", "clearFlags": "Sky"})", {"Camera", "clearFlags", "Sky"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    std::string error;
    inkway_test::QuietLog log;
    auto t = content::Template::fromSource(std::string(R"({"name": "x", "components": [)") + c.component + "]}",
                                           "Levels/x", content::AssetKind::Template, error);
    EXPECT_EQ(t, nullptr);
    for (const char* word : c.says) EXPECT_NE(error.find(word), std::string::npos) << word << " in: " << error;
  }
}

}  // namespace
