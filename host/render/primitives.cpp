#include "host/render/primitives.h"

#include <array>
#include <cmath>

namespace host::render {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> tri;
  uint32_t add(Vec3 p, Vec3 normal, Vec2 t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return uint32_t(v.size() - 1);
  }
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { tri.insert(tri.end(), {a, b, c, c, d, a}); }
  MeshPtr finish(const char* name) {
    auto m = std::make_shared<Mesh>(name);
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUv(std::move(uv));
    m->setTriangles(std::move(tri));
    return m;
  }
};

MeshPtr buildCube() {
  Builder b;
  // Each face: its normal and two axes spanning it; its corners go counter-clockwise seen from outside (the side
  // the normal points to), whichever way round the two axes were written.
  const std::array<std::array<Vec3, 3>, 6> faces{{
      {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
      {Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0)},
      {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},
      {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
      {Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 1, 0)},
      {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
  }};
  for (auto& f : faces) {
    const Vec3 c = f[0] * 0.5f, u = f[1] * 0.5f, w = f[2] * 0.5f;
    const uint32_t i0 = b.add(c - u - w, f[0], {0, 0});
    const uint32_t i1 = b.add(c + u - w, f[0], {1, 0});
    const uint32_t i2 = b.add(c + u + w, f[0], {1, 1});
    const uint32_t i3 = b.add(c - u + w, f[0], {0, 1});
    if (glm::dot(glm::cross(f[1], f[2]), f[0]) > 0)
      b.quad(i0, i1, i2, i3);
    else
      b.quad(i0, i3, i2, i1);
  }
  return b.finish("Cube");
}

// A ring-by-ring surface of revolution around y: profile(t) gives (radius, y, normal-in-profile) for t in 0..1.
template <class Profile>
void revolve(Builder& b, int segments, int rings, Profile profile) {
  const uint32_t first = uint32_t(b.v.size());
  for (int r = 0; r <= rings; ++r) {
    const float t = float(r) / float(rings);
    auto [radius, y, nr, ny] = profile(t);
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * float(s) / float(segments);
      const float cx = std::cos(a), sz = std::sin(a);
      b.add(Vec3(radius * cx, y, radius * sz), glm::normalize(Vec3(nr * cx, ny, nr * sz)),
            Vec2(float(s) / float(segments), t));
    }
  }
  const uint32_t row = uint32_t(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = first + uint32_t(r) * row + uint32_t(s);
      // Rings go from bottom (t = 0) to top; seen from outside, (a, a+row, a+row+1, a+1) winds counter-clockwise.
      b.quad(a, a + row, a + row + 1, a + 1);
    }
}

struct Ring {
  float radius, y, nr, ny;
};

MeshPtr buildSphere() {
  Builder b;
  revolve(b, 32, 16, [](float t) {
    const float phi = kPi * (t - 0.5f);  // -90° .. 90°
    return Ring{0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)};
  });
  return b.finish("Sphere");
}

void cap(Builder& b, int segments, float y, float ny) {
  const uint32_t centre = b.add(Vec3(0, y, 0), Vec3(0, ny, 0), Vec2(0.5f, 0.5f));
  const uint32_t first = uint32_t(b.v.size());
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * float(s) / float(segments);
    b.add(Vec3(0.5f * std::cos(a), y, 0.5f * std::sin(a)), Vec3(0, ny, 0),
          Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
  }
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = first + uint32_t(s), c = a + 1;
    if (ny > 0)
      b.tri.insert(b.tri.end(), {centre, c, a});
    else
      b.tri.insert(b.tri.end(), {centre, a, c});
  }
}

MeshPtr buildCylinder() {
  Builder b;
  const int segments = 32;
  revolve(b, segments, 1, [](float t) { return Ring{0.5f, 2 * t - 1, 1, 0}; });
  cap(b, segments, 1, 1);
  cap(b, segments, -1, -1);
  return b.finish("Cylinder");
}

MeshPtr buildCapsule() {
  Builder b;
  // Lower hemisphere (t 0..0.5 of its rings) centred at y = -0.5, upper at +0.5; joined by one straight band.
  revolve(b, 32, 24, [](float t) {
    const float phi = kPi * (t - 0.5f);
    const float y = 0.5f * std::sin(phi) + (t < 0.5f ? -0.5f : 0.5f);
    return Ring{0.5f * std::cos(phi), y, std::cos(phi), std::sin(phi)};
  });
  return b.finish("Capsule");
}

MeshPtr buildQuad() {
  Builder b;
  const Vec3 n(0, 0, -1);
  // Seen from -z, +x is to the right: corners counter-clockwise from that side.
  const uint32_t i0 = b.add({-0.5f, -0.5f, 0}, n, {0, 0});
  const uint32_t i1 = b.add({0.5f, -0.5f, 0}, n, {1, 0});
  const uint32_t i2 = b.add({0.5f, 0.5f, 0}, n, {1, 1});
  const uint32_t i3 = b.add({-0.5f, 0.5f, 0}, n, {0, 1});
  b.quad(i0, i3, i2, i1);
  return b.finish("Quad");
}

}  // namespace

MeshPtr primitiveMesh(Primitive kind) {
  static const std::array<MeshPtr, 5> meshes{buildCube(), buildSphere(), buildCylinder(), buildCapsule(), buildQuad()};
  return meshes[size_t(kind)];
}

std::optional<Primitive> primitiveFromName(std::string_view name) {
  if (name == "Cube") return Primitive::Cube;
  if (name == "Sphere") return Primitive::Sphere;
  if (name == "Cylinder") return Primitive::Cylinder;
  if (name == "Capsule") return Primitive::Capsule;
  if (name == "Quad") return Primitive::Quad;
  return std::nullopt;
}

}  // namespace host::render
