#include "host/render/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "host/core/context.h"
#include "host/core/engine.h"
#include "host/core/node.h"

namespace host::render {
namespace {
constexpr float kGravity = 9.81f;
host::PerEngine<uint32_t> g_burstCounter;  // bursts without a seed of their own: apart, and the same in every run

Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

EnabledList<ParticleBurst>& ParticleBurst::list() {
  thread_local EnabledList<ParticleBurst> l;  // an engine and its objects live on one thread
  return l;
}

void ParticleBurst::onEnable() { list().add(this); }

void ParticleBurst::start() {
  // Playing from start (frame step 4) rather than at once lets code that adds the burst set it up first.
  if (m_settings.playOnEnable && !m_played) play();
}

void ParticleBurst::play() {
  m_played = true;
  const ParticleSettings& s = m_settings;
  m_random.seed(s.seed ? s.seed : 0x9e3779b9u + ++*g_burstCounter);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const Vec3 origin = node()->position();
  const Quat rot = node()->rotation();
  const float cosMax = std::cos(glm::radians(std::clamp(s.spread, 0.0f, 180.0f)));
  for (int i = 0; i < s.count; ++i) {
    // Uniform over the spherical cap around +y: cos(theta) uniform in [cosMax, 1].
    const float cz = 1 - u(m_random) * (1 - cosMax);
    const float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    const float phi = u(m_random) * 6.2831853f;
    const Vec3 dir = rot * Vec3(sz * std::cos(phi), cz, sz * std::sin(phi));
    Particle p;
    p.position = origin;
    p.velocity = dir * s.speed * (1 - s.speedVariation * u(m_random));
    p.lifetime = std::max(0.01f, s.lifetime * (1 - s.lifetimeVariation * u(m_random)));
    p.angle = u(m_random) * 360.0f;
    p.spin = s.spin * (u(m_random) * 2 - 1);
    if (!s.palette.empty())
      p.tint = s.palette[std::min(s.palette.size() - 1, size_t(u(m_random) * float(s.palette.size())))];
    m_particles.push_back(p);
  }
}

void ParticleBurst::simulate(float dt) {
  if (dt <= 0) return;
  const float g = m_settings.gravity * kGravity;
  const float keep = std::max(0.0f, 1 - m_settings.drag * dt);
  for (auto& p : m_particles) {
    p.age += dt;
    p.velocity.y -= g * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
  }
  std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleBurst::update() {
  const bool had = alive();
  simulate(host::time().deltaTime);
  if (had && !alive() && m_settings.destroyWhenDone) node()->destroy();
}

void ParticleBurst::sprites(std::vector<ParticleSprite>& out) const {
  const ParticleSettings& s = m_settings;
  for (auto& p : m_particles) {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    Color c = lerp(s.startColor, s.endColor, t);
    c = {c.r * p.tint.r, c.g * p.tint.g, c.b * p.tint.b, c.a * p.tint.a};
    out.push_back({p.position, s.startSize + (s.endSize - s.startSize) * t, p.angle, c, s.shape});
  }
}

}  // namespace host::render
