// GLSL sources of the GL renderer. Each is written once in the common subset of GLSL 3.30 core and GLSL ES 3.00
// (explicit attribute and output locations, texture(), no integer textures, no geometry stages); only the header
// differs between the two.
#include "host/render/gl_api.h"

#include "host/core/log.h"
#include "host/render/gl_renderer.h"

namespace host::render {
namespace {

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aWorld0;
layout(location = 4) in vec4 aWorld1;
layout(location = 5) in vec4 aWorld2;
layout(location = 6) in vec4 aWorld3;
uniform mat4 uViewProjection;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  mat4 world = mat4(aWorld0, aWorld1, aWorld2, aWorld3);
  vec4 p = world * vec4(aPosition, 1.0);
  vWorld = p.xyz;
  vNormal = transpose(inverse(mat3(world))) * aNormal;
  vUv = aUv * uTiling;
  gl_Position = uViewProjection * p;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uTextured;
uniform int uLit;
uniform int uFlat;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
layout(location = 0) out vec4 fragColor;
void main() {
  // An untextured material skips the sample (a white texel would change nothing): less work per pixel.
  vec4 base = uTextured == 1 ? uColor * texture(uTexture, vUv) : uColor;
  if (uLit == 1) {
    // Flat: the face's own normal from the screen-space change of position. Either way, lit on the side seen.
    vec3 n = uFlat == 1 ? cross(dFdx(vWorld), dFdy(vWorld)) : vNormal;
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    base.rgb *= uAmbient + uLightColor * diffuse;
  }
  fragColor = base;
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec3 aSizeAngleShape;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
out float vShape;
void main() {
  float a = radians(aSizeAngleShape.y);
  vec2 c = vec2(aCorner.x * cos(a) - aCorner.y * sin(a), aCorner.x * sin(a) + aCorner.y * cos(a));
  vec3 p = aCenter + (uCameraRight * c.x + uCameraUp * c.y) * aSizeAngleShape.x;
  vCorner = aCorner * 2.0;
  vColor = aColor;
  vShape = aSizeAngleShape.z;
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vShape;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (vShape < 0.5) {
    float r = length(vCorner);
    float edge = max(fwidth(r), 0.0001);
    c.a *= clamp((1.0 - r) / edge, 0.0, 1.0);
  }
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLocalHalf;
layout(location = 4) in vec2 aRadiusKind;
layout(location = 5) in vec4 aClip;
layout(location = 6) in float aDepth;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocalHalf;
out vec2 vRadiusKind;
out vec4 vClip;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocalHalf = aLocalHalf;
  vRadiusKind = aRadiusKind;
  vClip = aClip;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, aDepth, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vLocalHalf;
in vec2 vRadiusKind;
in vec4 vClip;
uniform sampler2D uTexture;
uniform int uOpaquePass;  // 1: only the fully opaque pixels of opaque quads, written without blending
layout(location = 0) out vec4 fragColor;
void main() {
  vec2 p = gl_FragCoord.xy;
  if (p.x < vClip.x || p.y < vClip.y || p.x >= vClip.x + vClip.z || p.y >= vClip.y + vClip.w) discard;
  vec4 t = texture(uTexture, vUv);
  if (vRadiusKind.y > 0.5) t = vec4(1.0, 1.0, 1.0, t.r);
  vec4 c = vColor * t;
  float radius = vRadiusKind.x;
  if (radius > 0.0) {
    // Signed distance to the rounded rectangle, in pixels: about one pixel of soft edge at any scale.
    vec2 q = abs(vLocalHalf.xy) - (vLocalHalf.zw - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  }
  if (c.a <= 0.0 || (uOpaquePass == 1 && c.a < 1.0)) discard;
  fragColor = c;
}
)";

}  // namespace

std::string GlRenderer::shaderSource(ShaderProgram program, bool vertex, bool es) {
  std::string s = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  switch (program) {
    case ShaderProgram::Mesh:
      s += vertex ? kMeshVertex : kMeshFragment;
      break;
    case ShaderProgram::Particles:
      s += vertex ? kParticleVertex : kParticleFragment;
      break;
    case ShaderProgram::Ui:
      s += vertex ? kUiVertex : kUiFragment;
      break;
  }
  return s;
}

namespace {

GLuint compileStage(GLenum stage, const std::string& source, const char* what) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    logError(std::string("shader ") + what + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
             " does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

const char* programName(ShaderProgram p) {
  switch (p) {
    case ShaderProgram::Mesh:
      return "mesh";
    case ShaderProgram::Particles:
      return "particles";
    case ShaderProgram::Ui:
      return "ui";
  }
  return "?";
}

}  // namespace

unsigned GlRenderer::compileProgram(ShaderProgram program, bool es) {
  const char* name = programName(program);
  GLuint vs = compileStage(GL_VERTEX_SHADER, shaderSource(program, true, es), name);
  GLuint fs = compileStage(GL_FRAGMENT_SHADER, shaderSource(program, false, es), name);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    logError(std::string("shader ") + name + " does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace host::render
