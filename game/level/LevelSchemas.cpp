#include "game/level/LevelSchemas.h"

#include <optional>

#include "game/core/RecycleMgr.h"
#include "game/core/ScreenNotifier.h"
#include "game/level/Actor.h"
#include "game/level/CarTriggers.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/GuidePath.h"
#include "game/level/LevelInk.h"
#include "game/level/MapMgr.h"
#include "game/level/MovingParts.h"
#include "game/level/TyreMove.h"
#include "game/ui/PageGame.h"
#include "host/content/library.h"
#include "host/content/schema.h"
#include "host/content/template.h"
#include "host/core/animator.h"
#include "host/core/log.h"
#include "host/physics/collider.h"
#include "host/physics/layers.h"
#include "host/physics/rigid_body.h"
#include "host/physics/schemas.h"
#include "host/physics/wheel_collider.h"
#include "host/physics/world.h"
#include "host/ui/controls.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"

// Animator states in templates:
//   {"type": "Animator", "states": [{"name": "hm3d_die", "loop": false,
//     "keys": [{"time": 0}, {"time": 0.4, "euler": [0, 0, 90], "offset": [0, -0.3, 0], "scale": [1, 1, 1]}]}]}
namespace host::content {
template <>
struct FieldTraits<AnimationKey> : detail::PlainTraits<AnimationKey> {
  static constexpr FieldKind kind = FieldKind::Custom;
  static bool decode(const FieldInput& in, AnimationKey& out, std::string& error) {
    if (!in.isObject()) {
      error = "a key {\"time\", \"offset\", \"euler\", \"scale\"}";
      return false;
    }
    double t = 0;
    if (!detail::decodeNumber(in.member("time"), t, error)) {
      error = "a key whose \"time\" is " + error;
      return false;
    }
    out.time = static_cast<float>(t);
    struct Part {
      const char* name;
      Vec3* value;
    } parts[] = {{"offset", &out.offset}, {"euler", &out.euler}, {"scale", &out.scale}};
    for (const Part& p : parts) {
      FieldInput v = in.member(p.name);
      if (v.isNull()) continue;
      if (!detail::decodeVector(v, &p.value->x, 3, error)) {
        error = std::string("a key whose \"") + p.name + "\" is " + error;
        return false;
      }
    }
    return true;
  }
};

template <>
struct FieldTraits<AnimationState> : detail::PlainTraits<AnimationState> {
  static constexpr FieldKind kind = FieldKind::Custom;
  static bool decode(const FieldInput& in, AnimationState& out, std::string& error) {
    if (!in.isObject() || !in.member("name").isString()) {
      error = "a state {\"name\", \"keys\", \"loop\"}";
      return false;
    }
    out.name = in.member("name").string();
    out.loop = in.member("loop").isBool() && in.member("loop").boolean();
    if (!FieldTraits<std::vector<AnimationKey>>::decode(in.member("keys"), out.keys, error)) {
      error = "a state whose \"keys\" are " + error;
      return false;
    }
    return true;
  }
};
}  // namespace host::content

namespace {
std::string projectSettingsPath() { return host::content::runtimeDir() + "/resources/ProjectSettings.json"; }
}  // namespace

namespace {
// An actor class with the fields of Actor.
template <class A>
void addActorSchema(const char* name) {
  host::content::schemas()
      .add<A>(name)
      .field("anim", static_cast<host::Weak<host::Animator> A::*>(&Actor::anim))
      .field("animationClips", static_cast<std::vector<host::AnimationState> A::*>(&Actor::animationClips));
}
}  // namespace

void RegisterLevelSchemas() {
  using host::content::schemas;
  // The physics components and layer names, with the layers of the running world (or the project settings').
  if (auto* world = host::findSystem<host::physics::PhysicsWorld>())
    host::physics::registerSchemas(world->layers());
  else
    host::physics::registerSchemas(host::physics::loadPhysicsSettings(projectSettingsPath()).layers);
  schemas()
      .add<host::Animator>("Animator")
      .property<std::vector<host::AnimationState>>("states",
                                                   [](host::Animator& a, std::vector<host::AnimationState> states) {
                                                     for (auto& st : states) a.addState(std::move(st));
                                                   })
      .field("defaultState", &host::Animator::defaultState)
      .field("speed", &host::Animator::speed);
  schemas().add<GamingManager>("GamingManager");
  // The map, camera rig and actors; the node pool and the screen notifier of the utilities.
  schemas().add<MapMgr>("MapMgr").field("lamask", &MapMgr::lamask);
  schemas().add<CameraMgr>("CameraMgr");
  addActorSchema<Actor>("Actor");
  addActorSchema<Player>("Player");
  addActorSchema<Enemy>("Enemy");
  schemas().add<SceneObj>("SceneObj");
  schemas().add<EditModeGridSnap>("EditModeGridSnap");
  schemas().add<RecycleMgr>("RecycleMgr");
  schemas().add<AutoRecycle>("AutoRecycle").field("path", &AutoRecycle::path);
  schemas().add<ScreenNotifier>("ScreenNotifier");
  schemas().add<DrawLine>("DrawLine").field("boxscal", &DrawLine::boxscal).field("createdis", &DrawLine::createdis);
  schemas()
      .add<TyreMove>("TyreMove")
      .field("wheelCollider", &TyreMove::wheelCollider)
      .field("maxMotor", &TyreMove::maxMotor)
      .field("maxDigree", &TyreMove::maxDigree)
      .field("wheelMesh", &TyreMove::wheelMesh)
      .field("cirCollider", &TyreMove::cirCollider);
  schemas()
      .add<CameraFolow>("CameraFolow")
      .field("target", &CameraFolow::target)
      .field("fixedDistance", &CameraFolow::fixedDistance);
  schemas().add<WheelFollow>("WheelFollow").field("wheel", &WheelFollow::wheel);
  schemas().add<CarDieTrigger>("CarDieTrigger").field("Carcontro", &CarDieTrigger::Carcontro);
  schemas().add<HostageTrigger>("HostageTrigger").field("anim", &HostageTrigger::anim);
  schemas()
      .add<BlueCarMove>("BlueCarMove")
      .field("myrg", &BlueCarMove::myrg)
      .field("wheelCollider", &BlueCarMove::wheelCollider)
      .field("maxMotor", &BlueCarMove::maxMotor);
  schemas()
      .add<BlackCarMove>("BlackCarMove")
      .field("myrg", &BlackCarMove::myrg)
      .field("wheelCollider", &BlackCarMove::wheelCollider)
      .field("maxMotor", &BlackCarMove::maxMotor);
  schemas().add<CarTrigger>("CarTrigger");
  schemas()
      .add<GuidePath>("GuidePath")
      .field("points", &GuidePath::points)
      .field("dash", &GuidePath::dash)
      .field("gap", &GuidePath::gap)
      .field("width", &GuidePath::width)
      .field("material", &GuidePath::material);
  schemas()
      .add<PathMover>("PathMover")
      .field("points", &PathMover::points)
      .field("speed", &PathMover::speed)
      .field("pause", &PathMover::pause)
      .field("startDelay", &PathMover::startDelay);
  schemas().add<FallingPlatform>("FallingPlatform").field("delay", &FallingPlatform::delay);
  schemas().add<BouncyPad>("BouncyPad").field("launchSpeed", &BouncyPad::launchSpeed);
  schemas().add<LevelInk>("LevelInk").field("budget", &LevelInk::budget).field("par", &LevelInk::par);
  schemas()
      .add<PageGame>("PageGame")
      .inherit("PageBase")
      .field("m_pause", &PageGame::m_pause)
      .field("m_lv_count", &PageGame::m_lv_count)
      .field("m_power_count", &PageGame::m_power_count)
      .field("m_wanted", &PageGame::m_wanted)
      .field("m_tips", &PageGame::m_tips)
      .field("m_restart", &PageGame::m_restart)
      .field("m_ink", &PageGame::m_ink)
      .field("m_ink_mark", &PageGame::m_ink_mark)
      .field("m_ink_stars", &PageGame::m_ink_stars);
}
