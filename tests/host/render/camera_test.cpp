// Cameras: the screen-point ray, the projection of world points onto the screen, aspect and the main camera.
#include <gtest/gtest.h>

#include "host/core/engine.h"
#include "host/render/camera.h"
#include "host/render/screen.h"

using namespace host;
using namespace host::render;

namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    Screen::setSize(750, 1334);
    camNode = engine.createNode("Main Camera");
    cam = camNode->addComponent<Camera>();
  }
  ~CameraTest() override { Screen::setSize(kReferenceWidth, kReferenceHeight); }
  Engine engine;
  Node* camNode;
  Camera* cam;
};

TEST_F(CameraTest, TheRayThroughTheScreenCentreRunsAlongTheCamerasForward) {
  camNode->setPosition({1, 2, 3});
  camNode->setEulerAngles({20, 30, 0});
  const Ray r = cam->screenPointToRay({375, 667});
  EXPECT_NEAR(glm::dot(r.direction, camNode->forward()), 1, 1e-5f);
  EXPECT_NEAR(glm::length(r.origin - (camNode->position() + camNode->forward() * cam->nearClipPlane())), 0, 1e-4f);
}

TEST_F(CameraTest, RightOfTheCameraIsRightOnTheScreenAndUpIsUp) {
  const Vec3 right = cam->worldToScreenPoint({1, 0, 5});
  const Vec3 up = cam->worldToScreenPoint({0, 1, 5});
  EXPECT_GT(right.x, 375);
  EXPECT_NEAR(right.y, 667, 1e-3f);
  EXPECT_GT(up.y, 667);
  EXPECT_NEAR(right.z, 5, 1e-5f);
}

TEST_F(CameraTest, ScreenPointsAndRaysRoundTrip) {
  camNode->setPosition({-2, 1, -10});
  camNode->setEulerAngles({5, -12, 0});
  cam->setFieldOfView(45);
  const Vec2 points[] = {{0, 0}, {750, 1334}, {100, 1200}, {375, 667}, {700, 30}};
  for (Vec2 p : points) {
    const Ray r = cam->screenPointToRay(p);
    const Vec3 s = cam->worldToScreenPoint(r.point(17));
    EXPECT_NEAR(s.x, p.x, 1e-2f);
    EXPECT_NEAR(s.y, p.y, 1e-2f);
  }
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
  EXPECT_FLOAT_EQ(cam->aspect(), 750.0f / 1334.0f);
  Screen::setSize(1080, 2340);
  EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 2340.0f);
  cam->setAspectToScreen();
  Screen::setSize(500, 500);
  EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 2340.0f);
  cam->resetAspect();
  EXPECT_FLOAT_EQ(cam->aspect(), 1);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCandidate) {
  Camera* ui = engine.createNode("UI Camera")->addComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  cam->setMainCandidate(false);
  EXPECT_EQ(Camera::main(), ui);
  ui->node()->setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(ScreenSize, ParsesWidthByHeight) {
  int w = 0, h = 0;
  EXPECT_TRUE(parseScreenSize("1080x2340", w, h));
  EXPECT_EQ(w, 1080);
  EXPECT_EQ(h, 2340);
  for (const char* bad : {"", "1080", "x2340", "1080x", "0x100", "-5x100", "10x10x10", "axb", "1080 x 2340"})
    EXPECT_FALSE(parseScreenSize(bad, w, h)) << bad;
}

}  // namespace
