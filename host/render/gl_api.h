#pragma once
// The OpenGL API the GL renderer is written against: desktop OpenGL 3.3 core through libepoxy, or, in the browser
// build, OpenGL ES 3.0 (WebGL 2) through emscripten's headers. kGlslEs says which GLSL the shaders are built as.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
namespace host::render {
inline constexpr bool kGlslEs = true;  // GLSL ES 3.00
}
#else
#include <epoxy/gl.h>
namespace host::render {
inline constexpr bool kGlslEs = false;  // GLSL 3.30 core
}
#endif
