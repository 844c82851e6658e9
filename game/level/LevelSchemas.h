#pragma once
// Makes the level's components settable from templates (the gaming scene, the level templates and prefabs), with
// template layer names resolved through the physics layers.
//
// Call RegisterLevelSchemas once at start, after the host facilities and the pages have registered theirs (the
// in-game page inherits PageBase's fields).
void RegisterLevelSchemas();
