#pragma once
// ParticleBurst: a one-shot burst of camera-facing particles (the explosion and confetti effects).
//
// play() emits `count` particles at the node's world position. Each flies off in a random direction inside a cone of
// half-angle `spread` degrees around the node's up (180: every direction) at `speed` units a second, falls with
// `gravity` × 9.81 units/s², slows by `drag` per second, and lives `lifetime` seconds. Its size goes from startSize
// to endSize and its colour from startColor to endColor over its life, tinted by a colour picked from `palette`
// when one is given (confetti). Time is game time: the burst pauses with the time scale at 0.
// The renderer draws every burst's particles in one batch.

#include <cstdint>
#include <random>
#include <vector>

#include "host/core/component.h"
#include "host/render/registry.h"

namespace host::render {

enum class ParticleShape { Circle, Square };

struct ParticleSettings {
  int count = 24;
  float lifetime = 1.0f;           // seconds
  float lifetimeVariation = 0.3f;  // 0..1: each particle lives between (1 - v) × lifetime and lifetime
  float speed = 4.0f;              // units a second
  float speedVariation = 0.4f;     // 0..1, as for lifetime
  float spread = 180.0f;           // cone half-angle in degrees around the node's up
  float gravity = 1.0f;            // × 9.81 units/s², downwards in world space
  float drag = 0.0f;               // fraction of velocity lost a second
  float startSize = 0.3f;          // world units
  float endSize = 0.0f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  std::vector<Color> palette;  // when not empty, each particle is tinted by one of these
  float spin = 0.0f;           // degrees a second, each particle turning one way or the other at up to this
  ParticleShape shape = ParticleShape::Circle;
  bool playOnEnable = true;      // plays by itself once, in the first frame it is enabled (its start)
  bool destroyWhenDone = false;  // destroys the node once every particle has died
  uint32_t seed = 0;             // 0: a different sequence for every burst of the run (still deterministic)
};

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float angle = 0;  // degrees about the view direction
  float spin = 0;   // degrees a second
  Color tint{1, 1, 1, 1};
};

/// What the renderer draws for one particle this frame.
struct ParticleSprite {
  Vec3 position;
  float size;
  float angle;
  Color color;
  ParticleShape shape;
};

class ParticleBurst : public Component {
 public:
  ParticleSettings& settings() { return m_settings; }
  const ParticleSettings& settings() const { return m_settings; }

  /// Emits a burst (particles of an earlier burst still alive go on).
  void play();
  /// Removes every particle.
  void clear() { m_particles.clear(); }
  bool alive() const { return !m_particles.empty(); }
  const std::vector<Particle>& particles() const { return m_particles; }
  /// Appends this burst's sprites (size and colour at their age).
  void sprites(std::vector<ParticleSprite>& out) const;
  /// Advances the particles by `dt` seconds (update() does this with the frame's game time).
  void simulate(float dt);

  /// Enabled bursts on active nodes.
  static const std::vector<ParticleBurst*>& enabled() { return list().items(); }

  void onEnable() override;
  void start() override;
  void onDisable() override { list().remove(this); }
  void update() override;

 private:
  static EnabledList<ParticleBurst>& list();
  ParticleSettings m_settings;
  std::vector<Particle> m_particles;
  std::mt19937 m_random{1};
  bool m_played = false;
};

}  // namespace host::render
