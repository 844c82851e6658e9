// Particle bursts: emission, life, motion, colour over life, game time, and how they are drawn.
#include <gtest/gtest.h>

#include "host/core/engine.h"
#include "host/render/camera.h"
#include "host/render/particle_burst.h"
#include "host/render/renderer.h"

using namespace host;
using namespace host::render;

namespace {

ParticleBurst* burst(Engine& e, ParticleSettings s) {
  Node* n = e.createNode("ef_explosion");
  n->setPosition({1, 2, 3});
  auto* b = n->addComponent<ParticleBurst>();
  b->settings() = std::move(s);
  b->play();
  return b;
}

TEST(ParticleBurst, EmitsItsCountAndEveryParticleDiesWithinItsLifetime) {
  Engine engine;  // headless: 1/60 s a frame
  ParticleSettings s;
  s.count = 40;
  s.lifetime = 0.5f;
  s.playOnEnable = false;
  ParticleBurst* b = burst(engine, s);
  ASSERT_EQ(b->particles().size(), 40u);
  for (auto& p : b->particles()) {
    EXPECT_LE(p.lifetime, 0.5f);
    EXPECT_GE(p.lifetime, 0.5f * (1 - s.lifetimeVariation) - 1e-6f);
  }
  for (int i = 0; i < 31; ++i) engine.runFrame();
  EXPECT_FALSE(b->alive());
}

TEST(ParticleBurst, WithoutSpreadParticlesFlyAlongTheNodesUpAndGravityBendsThemDown) {
  Engine engine;
  ParticleSettings s;
  s.count = 5;
  s.spread = 0;
  s.speed = 2;
  s.speedVariation = 0;
  s.gravity = 0;
  s.playOnEnable = false;
  ParticleBurst* straight = burst(engine, s);
  for (auto& p : straight->particles()) EXPECT_NEAR(glm::length(p.velocity - Vec3(0, 2, 0)), 0, 1e-5f);
  straight->simulate(0.5f);
  for (auto& p : straight->particles()) EXPECT_NEAR(glm::length(p.position - Vec3(1, 3, 3)), 0, 1e-5f);

  s.gravity = 1;
  ParticleBurst* falling = burst(engine, s);
  falling->simulate(0.1f);
  falling->simulate(0.1f);
  for (auto& p : falling->particles()) EXPECT_LT(p.velocity.y, 2 - 9.81f * 0.2f + 1e-4f);
}

TEST(ParticleBurst, SizeAndColourGoFromStartToEndOverLifeTintedByThePalette) {
  Engine engine;
  ParticleSettings s;
  s.count = 3;
  s.lifetime = 1;
  s.lifetimeVariation = 0;
  s.startSize = 1;
  s.endSize = 0;
  s.startColor = {1, 1, 1, 1};
  s.endColor = {1, 0, 0, 0};
  s.palette = {{0.5f, 0.5f, 0.5f, 1}};
  s.playOnEnable = false;
  ParticleBurst* b = burst(engine, s);
  b->simulate(0.5f);
  std::vector<ParticleSprite> sprites;
  b->sprites(sprites);
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_NEAR(sprites[0].size, 0.5f, 1e-5f);
  EXPECT_NEAR(sprites[0].color.r, 0.5f, 1e-5f);
  EXPECT_NEAR(sprites[0].color.g, 0.25f, 1e-5f);
  EXPECT_NEAR(sprites[0].color.a, 0.5f, 1e-5f);
}

TEST(ParticleBurst, FreezesWhileTheTimeScaleIsZero) {
  Engine engine;
  ParticleSettings s;
  s.lifetime = 0.1f;
  ParticleBurst* b = burst(engine, s);
  engine.time().timeScale = 0;
  for (int i = 0; i < 30; ++i) engine.runFrame();
  EXPECT_TRUE(b->alive());
  engine.time().timeScale = 1;
  for (int i = 0; i < 10; ++i) engine.runFrame();
  EXPECT_FALSE(b->alive());
}

TEST(ParticleBurst, PlaysWhenEnabledAndCanRemoveItsNodeWhenDone) {
  Engine engine;
  Node* n = engine.createNode("ef_confetti");
  n->setActive(false);
  auto* b = n->addComponent<ParticleBurst>();
  b->settings().lifetime = 0.05f;
  b->settings().destroyWhenDone = true;
  EXPECT_FALSE(b->alive());
  n->setActive(true);
  engine.runFrame();
  EXPECT_EQ(b->particles().size(), 24u);
  Weak<Node> weak(n);
  for (int i = 0; i < 5; ++i) engine.runFrame();
  EXPECT_FALSE(weak);
}

TEST(ParticleBurst, EveryBurstIsDrawnInOneBatch) {
  Engine engine;
  NullRenderer& renderer = engine.add<NullRenderer>();
  engine.createNode("Camera")->addComponent<Camera>();
  for (int i = 0; i < 4; ++i) burst(engine, {});
  engine.runFrame();
  ASSERT_GT(renderer.stats().triangles, 4 * 20);
  EXPECT_EQ(renderer.stats().sceneDrawCalls, 1);
}

}  // namespace
