// What the renderers draw and how it is batched, read from the null renderer (which builds the same draw list as
// the GL renderer), and the UI quads it records.
#include <gtest/gtest.h>

#include "demos/render/showcase.h"
#include "host/core/engine.h"
#include "host/render/draw_list.h"
#include "host/render/mesh_renderer.h"
#include "host/render/primitives.h"
#include "host/render/renderer.h"

using namespace host;
using namespace host::render;

namespace {

class NullScene : public ::testing::Test {
 protected:
  NullScene() { camera = engine.createNode("Camera")->addComponent<Camera>(); }
  Node* cube(const MaterialPtr& m, Vec3 pos = Vec3(0, 0, 5)) {
    Node* n = engine.createNode("Cube");
    n->setPosition(pos);
    n->addComponent<MeshFilter>()->setMesh(primitiveMesh(Primitive::Cube));
    n->addComponent<MeshRenderer>()->setMaterial(m);
    return n;
  }
  Engine engine;
  NullRenderer& renderer = engine.add<NullRenderer>();
  Camera* camera;
};

TEST_F(NullScene, StrokeDrawCallsDoNotGrowWithItsLength) {
  std::vector<int> calls;
  for (int blocks : {5, 50, 500}) {
    Node* s = buildStroke(engine, nullptr, blocks, Vec2(0), 0.05f);
    engine.runFrame();
    calls.push_back(renderer.stats().sceneDrawCalls);
    EXPECT_EQ(renderer.stats().meshRenderers, 2 * blocks - 1);
    engine.destroyImmediate(s);
  }
  // The shared block cube is one instanced draw, the unique joining meshes one merged draw.
  EXPECT_EQ(calls, (std::vector<int>{2, 2, 2}));
}

TEST_F(NullScene, OnlyShownNodesOnTheCamerasLayersAreDrawn) {
  auto m = std::make_shared<Material>("m");
  cube(m);                                                      // drawn
  cube(m)->setActive(false);                                    // hidden node
  cube(m)->getComponent<MeshRenderer>()->setEnabled(false);     // disabled renderer
  cube(m)->setLayer(5);                                         // layer the camera leaves out
  engine.createNode("NoFilter")->addComponent<MeshRenderer>();  // nothing to draw
  camera->setCullingMask(~(1u << 5));
  engine.runFrame();
  EXPECT_EQ(renderer.stats().meshRenderers, 1);
  EXPECT_EQ(renderer.stats().triangles, 12);
}

TEST_F(NullScene, EachMaterialOfManySharedMeshesIsOneInstancedDraw) {
  auto a = std::make_shared<Material>("a"), b = std::make_shared<Material>("b");
  for (int i = 0; i < 30; ++i) cube(i % 2 ? a : b, Vec3(float(i), 0, 5));
  engine.runFrame();
  EXPECT_EQ(renderer.stats().sceneDrawCalls, 2);
  EXPECT_EQ(renderer.stats().triangles, 30 * 12);
}

TEST_F(NullScene, TransparentMeshesAreDrawnFarToNearAfterTheOpaqueOnes) {
  auto glass = std::make_shared<Material>("glass", findShader("Transparent/Lit"));
  auto tint = std::make_shared<Material>("tint", findShader("Transparent/Unlit"));
  auto solid = std::make_shared<Material>("solid");
  cube(glass, {0, 0, 3});
  cube(tint, {0, 0, 9});
  cube(solid, {0, 0, 6});
  cube(glass, {0, 0, 6});
  render::detail::DrawList list;
  list.build(*camera);
  ASSERT_EQ(list.opaque().size(), 1u);
  // Far to near: the tint at 9, then both glass cubes, which follow each other and so share one draw.
  ASSERT_EQ(list.transparent().size(), 2u);
  EXPECT_EQ(list.transparent()[0]->material, tint);
  EXPECT_EQ(list.transparent()[1]->material, glass);
  ASSERT_EQ(list.transparent()[1]->instances.size(), 2u);
  EXPECT_FLOAT_EQ(list.transparent()[1]->instances[0][3].z, 6);
  EXPECT_FLOAT_EQ(list.transparent()[1]->instances[1][3].z, 3);
}

// The kept draw list against the one a fresh look at the scene gives: every change that matters reaches it.
TEST_F(NullScene, TheKeptDrawListFollowsMovesMaterialsMeshesAndLayers) {
  auto a = std::make_shared<Material>("a"), b = std::make_shared<Material>("b");
  Node* holder = engine.createNode("Holder");
  Node* one = cube(a, {0, 0, 5});
  Node* two = cube(a, {1, 0, 5});
  two->setParent(holder, true);
  engine.runFrame();
  render::detail::DrawList list;
  auto instancesOf = [&](const MaterialPtr& m) {
    list.build(*camera);
    for (auto* batch : list.opaque())
      if (batch->material == m && !batch->merged) return batch->instances;
    return std::vector<Mat4>{};
  };
  ASSERT_EQ(instancesOf(a).size(), 2u);
  holder->setPosition({0, 3, 0});  // a parent moves: its child's matrix follows
  EXPECT_FLOAT_EQ(instancesOf(a)[1][3].y, 3);
  one->getComponent<MeshRenderer>()->setMaterial(b);  // two lone cubes now: each is merged with its material
  list.build(*camera);
  ASSERT_EQ(list.opaque().size(), 2u);
  EXPECT_TRUE(list.opaque()[0]->merged && list.opaque()[1]->merged);
  EXPECT_EQ(list.triangles(), 24);
  auto quad = std::make_shared<Mesh>("quad");
  quad->setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  quad->setTriangles({0, 1, 2});
  one->getComponent<MeshFilter>()->setMesh(quad);
  list.build(*camera);
  EXPECT_EQ(list.triangles(), 13);
  quad->setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});  // the mesh shown is edited
  quad->setTriangles({0, 1, 2, 2, 3, 0});
  list.build(*camera);
  EXPECT_EQ(list.triangles(), 14);
  two->setLayer(5);
  camera->setCullingMask(~(1u << 5));
  list.build(*camera);
  EXPECT_EQ(list.meshRenderers(), 1);
  EXPECT_EQ(list.triangles(), 2);
  engine.destroyImmediate(one);
  list.build(*camera);
  EXPECT_EQ(list.meshRenderers(), 0);
  EXPECT_TRUE(list.opaque().empty());
}

TEST_F(NullScene, MergedMeshesDrawAStrokeAsOneMeshThatGrowsAndMovesWithoutBeingRebuilt) {
  auto ink = std::make_shared<Material>("ink");
  Node* stroke = engine.createNode("Stroke");
  stroke->addComponent<MergedMeshes>();
  auto block = [&](float x) {
    Node* n = cube(ink, {x, 0, 5});
    n->setParent(stroke, true);
    return n;
  };
  for (int i = 0; i < 20; ++i) block(0.3f * float(i));
  render::detail::DrawList list;
  list.build(*camera);
  ASSERT_EQ(list.opaque().size(), 1u);
  const render::detail::Batch& merged = *list.opaque()[0];
  EXPECT_TRUE(merged.merged);
  EXPECT_EQ(merged.triangles(), 20 * 12);
  const uint64_t built = merged.revision;
  const Vec3 first = merged.vertices[0].position;
  block(6);                         // laid: appended
  stroke->setPosition({0, -2, 0});  // the stroke falls: only its matrix changes
  list.build(*camera);
  ASSERT_EQ(list.opaque().size(), 1u);
  EXPECT_EQ(list.opaque()[0]->revision, built);
  EXPECT_EQ(list.opaque()[0]->triangles(), 21 * 12);
  EXPECT_EQ(list.opaque()[0]->vertices[0].position, first);
  EXPECT_FLOAT_EQ(list.opaque()[0]->transform[3].y, -2);
  stroke->child(3)->setLocalPosition({0, 1, 0});  // a block moves within the stroke: built again
  list.build(*camera);
  EXPECT_GT(list.opaque()[0]->revision, built);
  engine.runFrame();
  EXPECT_EQ(renderer.stats().sceneDrawCalls, 1);
  EXPECT_EQ(renderer.stats().meshRenderers, 21);
  stroke->getComponent<MergedMeshes>()->destroy();  // without it the blocks are instanced again
  engine.runFrame();
  EXPECT_EQ(renderer.stats().sceneDrawCalls, 1);
  list.build(*camera);
  ASSERT_EQ(list.opaque().size(), 1u);
  EXPECT_EQ(list.opaque()[0]->instances.size(), 21u);
}

TEST_F(NullScene, UiQuadsAreRecordedInOrderWithOneDrawPerTextureRun) {
  const TextureHandle atlas = renderer.createTexture(64, 64, PixelFormat::A8, nullptr);
  const TextureHandle icon = renderer.createTexture(8, 8, PixelFormat::RGBA8, nullptr);
  int painted = 0;
  renderer.addUiPainter([&](UiBatch& b) {
    ++painted;
    UiQuad q;
    q.texture = icon;
    q.rect = {1, 2, 3, 4};
    b.add(q);
  });
  for (TextureHandle t : {TextureHandle(0), TextureHandle(0), atlas, atlas}) {
    UiQuad q;
    q.texture = t;
    renderer.ui().add(q);
  }
  engine.runFrame();
  ASSERT_EQ(renderer.lastUiQuads().size(), 5u);
  EXPECT_EQ(renderer.lastUiQuads()[2].texture, atlas);
  EXPECT_EQ(renderer.lastUiQuads()[4].rect, (UiRect{1, 2, 3, 4}));  // painters add after earlier submissions
  EXPECT_EQ(renderer.stats().uiDrawCalls, 3);
  EXPECT_TRUE(renderer.ui().empty());  // a frame's quads are drawn once
  engine.runFrame();
  EXPECT_EQ(renderer.lastUiQuads().size(), 1u);
  EXPECT_EQ(painted, 2);
  EXPECT_EQ(renderer.textureSize(atlas), Vec2(64, 64));
  renderer.destroyTexture(atlas);
  EXPECT_EQ(renderer.textureSize(atlas), Vec2(0));
}

// A run that looks at no frame (the level checker's trials) turns recording off: frames are counted, but no painter
// runs, no draw list is built and nothing is kept; turned on again, the next frame is recorded as before.
TEST_F(NullScene, WithRecordingOffAFrameIsOnlyCounted) {
  auto m = std::make_shared<Material>("m");
  cube(m);
  int painted = 0;
  renderer.addUiPainter([&](UiBatch& b) {
    ++painted;
    b.add(UiQuad{});
  });
  renderer.setRecording(false);
  renderer.ui().add(UiQuad{});
  engine.runFrame();
  EXPECT_EQ(renderer.frames(), 1);
  EXPECT_EQ(painted, 0);
  EXPECT_EQ(renderer.stats().meshRenderers, 0);
  EXPECT_TRUE(renderer.lastUiQuads().empty());
  EXPECT_TRUE(renderer.ui().empty());  // what was submitted for the frame went with it
  renderer.setRecording(true);
  engine.runFrame();
  EXPECT_EQ(renderer.frames(), 2);
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(renderer.stats().meshRenderers, 1);
  EXPECT_EQ(renderer.lastUiQuads().size(), 1u);
}

TEST(RendererOfTheEngine, WithoutARendererUiCodeStillHasOneToTalkTo) {
  Renderer& fallback = renderer();
  EXPECT_FALSE(fallback.draws());
  {
    Engine engine;
    EXPECT_EQ(&renderer(), &fallback);  // an engine without a renderer
    NullRenderer& mine = engine.add<NullRenderer>();
    EXPECT_EQ(&renderer(), &mine);
  }
  EXPECT_EQ(&renderer(), &fallback);
}

}  // namespace
