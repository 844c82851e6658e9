#pragma once
// Registers the rendering components with the template field schemas (host/content/schema.h):
//
//   {"type": "MeshFilter", "mesh": "Cube"}                        Cube, Sphere, Cylinder, Capsule or Quad
//   {"type": "MeshRenderer", "material": "Ink"}                   or "materials": ["Car", "Tyre"] per sub-mesh
//   {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1000, "aspect": 0.5622,
//    "backgroundColor": "#9ED6FA", "clearFlags": "Color", "depth": 0, "cullingMask": 4294967295, "main": true}
//   {"type": "Light", "color": "#8C8A85", "intensity": 1, "ambientColor": "#999EAD"}
//   {"type": "ParticleBurst", "count": 40, "lifetime": 1.2, "lifetimeVariation": 0.3, "speed": 5,
//    "speedVariation": 0.4, "spread": 180, "gravity": 1, "drag": 0, "startSize": 0.3, "endSize": 0,
//    "startColor": "#FFFFFF", "endColor": "#FFFFFF00", "palette": ["#FF5A5A", "#FFCC38"], "spin": 0,
//    "shape": "Circle", "playOnEnable": true, "destroyWhenDone": true, "seed": 0}
//
// Every field is optional; omitted ones keep the defaults of the component's header. clearFlags is Color, Depth or
// Nothing; shape is Circle or Square. Call once where rendering starts; calling again is harmless.

namespace host::render {

void registerSchemas();

}  // namespace host::render
