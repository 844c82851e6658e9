// Templates: loading through the field schemas, copying with remapped references, includes, and errors that name
// the field.
#include <gtest/gtest.h>

#include "host/content/library.h"
#include "host/content/schema.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"

namespace {
using namespace host;
using namespace host::content;

enum class Shape { Box = 0, Ball = 3 };

struct Probe : Component {
  float mass = 1;
  int count = 0;
  bool solid = false;
  std::string label;
  Vec3 size{1};
  Quat turn{1, 0, 0, 0};
  Color tint;
  Shape shape = Shape::Box;
  std::vector<int> steps;
  Weak<Node> target;
  Weak<Probe> partner;
  std::vector<Weak<Node>> waypoints;
  int createdSeenCount = -1;  // `count` as the created hook saw it
  bool targetSeenAtCreated = false;
  void setSize(const Vec3& s) { size = s; }
  void onCreated() override {
    createdSeenCount = count;
    targetSeenAtCreated = static_cast<bool>(target);
  }
};

struct HeavyProbe : Probe {
  float extra = 0;
};

void registerProbes() {
  registerEnum<Shape>({{"Box", Shape::Box}, {"Ball", Shape::Ball}});
  schemas()
      .add<Probe>("Probe")
      .field("mass", &Probe::mass)
      .field("count", &Probe::count)
      .field("solid", &Probe::solid)
      .field("label", &Probe::label)
      .property("size", &Probe::setSize)
      .field("turn", &Probe::turn)
      .field("tint", &Probe::tint)
      .field("shape", &Probe::shape)
      .field("steps", &Probe::steps)
      .field("target", &Probe::target)
      .field("partner", &Probe::partner)
      .field("waypoints", &Probe::waypoints);
  schemas().add<HeavyProbe>("HeavyProbe").inherit("Probe").field("extra", &HeavyProbe::extra);
}

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerProbes();
    packLibrary().clear();
  }
  std::shared_ptr<Template> load(const std::string& json, const std::string& path = "Test/Thing",
                                 const TemplateResolver& resolver = {}) {
    std::string error;
    auto t = Template::fromSource(json, path, AssetKind::Template, error, resolver);
    EXPECT_TRUE(t) << error;
    return t;
  }
  Engine engine;
};

TEST_F(TemplateTest, CopyCarriesEverySettingAndRunsCreatedHooksAfterReferencesResolve) {
  auto t = load(R"({
    "name": "Car", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [{"type": "Probe", "mass": 2.5, "count": 7, "solid": true, "label": "hi", "size": [1, 0.5, 2],
                    "turn": [0, 0, 90], "tint": "#FF000080", "shape": "Ball", "steps": [1, 2, 3],
                    "target": "Body/Wheel", "partner": "Body", "waypoints": [".", "Body", null]}],
    "children": [{"name": "Body", "active": false, "components": [{"type": "Probe", "enabled": false}],
                  "children": [{"name": "Wheel"}]}]
  })");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->nodeCount(), 3u);
  Node* car = t->instantiate();
  ASSERT_TRUE(car);
  EXPECT_EQ(car->name(), "Car");
  EXPECT_EQ(car->layer(), 3);
  EXPECT_EQ(car->localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(car->localScale(), Vec3(2));
  EXPECT_NEAR(car->localEulerAngles().y, 90, 1e-3);
  auto* p = car->getComponent<Probe>();
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->mass, 2.5f);
  EXPECT_EQ(p->count, 7);
  EXPECT_TRUE(p->solid);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->size, Vec3(1, 0.5f, 2));
  EXPECT_NEAR(quatToEuler(p->turn).z, 90, 1e-3);
  EXPECT_FLOAT_EQ(p->tint.r, 1);
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->shape, Shape::Ball);
  EXPECT_EQ(p->steps, (std::vector<int>{1, 2, 3}));
  Node* body = car->find("Body");
  EXPECT_EQ(p->target.get(), car->find("Body/Wheel"));
  EXPECT_EQ(p->partner.get(), body->getComponent<Probe>());
  ASSERT_EQ(p->waypoints.size(), 3u);
  EXPECT_EQ(p->waypoints[0].get(), car);
  EXPECT_EQ(p->waypoints[1].get(), body);
  EXPECT_FALSE(p->waypoints[2]);
  EXPECT_EQ(p->createdSeenCount, 7);
  EXPECT_TRUE(p->targetSeenAtCreated);
  EXPECT_FALSE(body->activeSelf());
  EXPECT_FALSE(body->getComponent<Probe>()->enabled());
}

TEST_F(TemplateTest, LoadedTemplateStillCopiesAfterItsTypeRegistersAgain) {
  auto t = load(R"({"name": "Root", "components": [{"type": "Probe", "mass": 7.5, "size": [1, 2, 3]}]})");
  registerProbes();  // a facility's init function running a second time replaces the fields
  Node* copy = t->instantiate(nullptr);
  auto* p = copy->getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->mass, 7.5f);
  EXPECT_EQ(p->size, Vec3(1, 2, 3));
}

TEST_F(TemplateTest, EachCopyReferencesItsOwnNodes) {
  auto t = load(R"({"components": [{"type": "Probe", "target": "Arm"}], "children": [{"name": "Arm"}]})");
  Node* parent = engine.createNode("Parent");
  Node* a = t->instantiate(parent);
  Node* b = t->instantiate(parent);
  EXPECT_EQ(a->parent(), parent);
  EXPECT_EQ(a->name(), "Thing");  // the root takes the asset's name
  EXPECT_EQ(a->getComponent<Probe>()->target.get(), a->find("Arm"));
  EXPECT_EQ(b->getComponent<Probe>()->target.get(), b->find("Arm"));
  EXPECT_NE(a->find("Arm"), b->find("Arm"));
}

TEST_F(TemplateTest, IncludeCopiesTheOtherTemplateWithOverridesAndItsOwnReferences) {
  auto wheel =
      load(R"({"components": [{"type": "Probe", "target": "Hub", "count": 4}], "children": [{"name": "Hub"}]})",
           "Prefab/Wheel");
  TemplateResolver resolver = [&](std::string_view path) -> std::shared_ptr<const Template> {
    return path == "Prefab/Wheel" ? wheel : nullptr;
  };
  auto car = load(R"({"components": [{"type": "HeavyProbe", "target": "Front/Hub", "extra": 2}],
                      "children": [{"template": "Prefab/Wheel", "name": "Front", "position": [1, 0, 0],
                                    "children": [{"name": "Cap"}]},
                                   {"template": "Prefab/Wheel"}]})",
                  "Prefab/Car", resolver);
  ASSERT_TRUE(car);
  EXPECT_EQ(car->includes(), std::vector<std::string>{"Prefab/Wheel"});
  EXPECT_EQ(car->nodeCount(), 6u);
  Node* root = car->instantiate();
  Node* front = root->find("Front");
  ASSERT_TRUE(front);
  EXPECT_EQ(front->localPosition(), Vec3(1, 0, 0));
  EXPECT_TRUE(root->find("Front/Cap"));
  EXPECT_TRUE(root->find("Wheel/Hub"));
  EXPECT_EQ(front->getComponent<Probe>()->target.get(), root->find("Front/Hub"));
  EXPECT_EQ(root->find("Wheel")->getComponent<Probe>()->target.get(), root->find("Wheel/Hub"));
  auto* heavy = root->getComponent<HeavyProbe>();
  EXPECT_EQ(heavy->target.get(), root->find("Front/Hub"));
  EXPECT_FLOAT_EQ(heavy->extra, 2);
}

TEST_F(TemplateTest, CompiledPayloadLoadsLikeItsSource) {
  const char* source = R"({ // comments are allowed in sources
    "components": [{"type": "Probe", "count": 3, "target": "A"}], "children": [{"name": "A"}]})";
  CompiledTemplate compiled;
  std::string error;
  ASSERT_TRUE(compileTemplateSource(source, AssetKind::Template, compiled, error)) << error;
  auto t = Template::fromPayload(compiled.payload, "Test/Compiled", AssetKind::Template, error);
  ASSERT_TRUE(t) << error;
  Node* n = t->instantiate();
  EXPECT_EQ(n->getComponent<Probe>()->count, 3);
  EXPECT_EQ(n->getComponent<Probe>()->target.get(), n->find("A"));
}

TEST_F(TemplateTest, SceneTemplateBuildsEveryRootWithScenePaths) {
  std::string error;
  auto t = Template::fromSource(R"({"roots": [{"name": "Camera"},
      {"name": "Level", "components": [{"type": "Probe", "target": "Camera", "partner": "Level/Car"}],
       "children": [{"name": "Car", "components": [{"type": "Probe"}]}]}]})",
                                "Scenes/Demo", AssetKind::Scene, error);
  ASSERT_TRUE(t) << error;
  std::unique_ptr<Scene> scene = t->buildScene("Demo");
  ASSERT_EQ(scene->roots().size(), 2u);
  Node* level = scene->findRoot("Level");
  EXPECT_EQ(level->getComponent<Probe>()->target.get(), scene->findRoot("Camera"));
  EXPECT_EQ(level->getComponent<Probe>()->partner.get(), level->find("Car")->getComponent<Probe>());
}

struct BadCase {
  const char* json;
  const char* message;  // a part of the error
};

void PrintTo(const BadCase& b, std::ostream* os) { *os << b.message; }

class TemplateErrorTest : public TemplateTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(TemplateErrorTest, BadTemplateDoesNotLoadAndTheErrorNamesThePlace) {
  std::string error;
  auto t = Template::fromSource(GetParam().json, "Levels/Level9", AssetKind::Template, error);
  EXPECT_FALSE(t);
  EXPECT_NE(error.find("Levels/Level9"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(
        BadCase{R"({"children": [{"name": "Body", "components": [{"type": "Probe", "size": "big"}]}]})",
                R"(node "Body", component "Probe", field "size": expected an array of 3 numbers, got "big")"},
        BadCase{R"({"components": [{"type": "Probe", "count": 1.5}]})", R"(field "count": expected an integer)"},
        BadCase{R"({"components": [{"type": "Probe", "shape": "Cone"}]})",
                R"(field "shape": expected one of "Box" "Ball")"},
        BadCase{R"({"components": [{"type": "Probe", "steps": [1, "x"]}]})", "a list whose element 1 is an integer"},
        BadCase{R"({"components": [{"type": "Probe", "tint": "#12"}]})", R"(field "tint": expected a colour)"},
        BadCase{R"({"components": [{"type": "Probe", "weight": 1}]})", R"(unknown field "weight")"},
        BadCase{R"({"components": [{"type": "Rocket"}]})", R"(unknown component type "Rocket")"},
        BadCase{R"({"components": [{"type": "Probe", "target": "Nowhere"}]})",
                R"(the reference "Nowhere" names no node)"},
        BadCase{R"({"children": [{"template": "Prefab/Missing"}]})",
                R"(the included template "Prefab/Missing" is not loaded)"},
        BadCase{R"({"children": [{"position": [0, 0, 0]}]})", "a child node needs a \"name\""},
        BadCase{R"({"colour": 1})", R"(unknown key "colour")"},
        BadCase{R"({"layer": "Water"})", R"(unknown layer "Water")"},
        BadCase{R"({"components": [)", "not valid JSON"}));

}  // namespace
