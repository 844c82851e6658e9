#pragma once
// Makes the level's components settable from templates (the gaming scene, the level templates and prefabs), and
// sets up what level play needs from the host: template layer names resolved through the physics layers, and the
// physics world with the project settings.
//
// Call RegisterLevelSchemas once at start, after the host facilities and the pages have registered theirs (the
// in-game page inherits PageBase's fields).
#include <memory>

namespace host {
class Engine;
namespace physics {
class PhysicsWorld;
}
}  // namespace host

void RegisterLevelSchemas();

/// The physics world of `engine` with the project settings in the runtime folder (resources/ProjectSettings.json);
/// the defaults (logged) when they are missing.
std::unique_ptr<host::physics::PhysicsWorld> OpenLevelPhysics(host::Engine& engine);
