// Rendering in a real window with the OpenGL renderer (run under xvfb-run by CTest): pixels of screenshots of small
// scenes, batching on the GL path, the UI layer, and the shaders under GLSL ES 3.00.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "demos/render/showcase.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/input/frontend.h"
#include "host/render/camera.h"
#include "host/render/gl_renderer.h"
#include "host/render/mesh_renderer.h"
#include "host/render/png_io.h"
#include "host/render/primitives.h"

using namespace host;
using namespace host::render;

namespace {

constexpr int kW = 180, kH = 320;

// Channels 0..255 of a colour as the framebuffer stores it.
void expectColor(const Color& got, const Color& want, const char* where, float tolerance = 3.0f / 255) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

float brightness(const Color& c) { return c.r + c.g + c.b; }

class GlScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::displayAvailable()) << "run under xvfb-run";
    window = Window::open({kW, kH, "render test", false, false});
    ASSERT_NE(window, nullptr);
    engine = std::make_unique<Engine>();
    renderer = &engine->adopt(std::make_unique<GlRenderer>(*window));
    Node* camNode = engine->createNode("Camera");
    camera = camNode->addComponent<Camera>();
  }
  void TearDown() override {
    engine.reset();  // the renderer with it, before the window
    window.reset();
    if (!pngFile.empty()) std::filesystem::remove(pngFile);
  }
  Node* cube(Vec3 pos, Vec3 scale, const MaterialPtr& m, Node* parent = nullptr) {
    Node* n = engine->createNode("Cube", parent);
    n->setPosition(pos);
    n->setLocalScale(scale);
    n->addComponent<MeshFilter>()->setMesh(primitiveMesh(Primitive::Cube));
    n->addComponent<MeshRenderer>()->setMaterial(m);
    return n;
  }
  Image frame() {
    engine->runFrame();
    return renderer->readPixels();
  }
  /// An unlit material showing `png` (from a file of its own, removed afterwards) on a quad 1.2 m across, 2 m in
  /// front of the camera: about 166 pixels across the middle of the screen.
  MaterialPtr texturedQuad(const Image& png) {
    pngFile = std::filesystem::temp_directory_path() / ("inkway_tex_" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(writePng(pngFile.string(), png));
    auto mat = std::make_shared<Material>("Sign", findShader("Unlit"));
    mat->setTexturePath(pngFile.string());
    Node* quad = engine->createNode("Quad");
    quad->setPosition({0, 0, 2});
    quad->setLocalScale(Vec3(1.2f));
    quad->addComponent<MeshFilter>()->setMesh(primitiveMesh(Primitive::Quad));
    quad->addComponent<MeshRenderer>()->setMaterial(mat);
    return mat;
  }
  // Screen point (bottom-left origin) to the image's top-down rows.
  static Color at(const Image& img, Vec2 p) { return img.pixel(int(p.x), img.height - 1 - int(p.y)); }

  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;
  GlRenderer* renderer = nullptr;  // owned by the engine
  Camera* camera = nullptr;
  std::filesystem::path pngFile;
};

TEST_F(GlScene, LitSceneShowsSkyAtTheCornerAndTheObjectAtTheCentre) {
  auto red = std::make_shared<Material>("Red", findShader("Unlit"));
  red->setColor({0.9f, 0.2f, 0.1f, 1});
  cube({0, 0, 5}, Vec3(1), red);
  const Image img = frame();
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  expectColor(img.pixel(0, 0), Camera::kDefaultBackground, "top-left corner");
  expectColor(img.pixel(kW - 1, kH - 1), Camera::kDefaultBackground, "bottom-right corner");
  expectColor(img.pixel(kW / 2, kH / 2), red->color(), "centre");
}

TEST_F(GlScene, SunlitSideOfATurnedCubeIsBrighterThanTheShadedSide) {
  // The sun comes from the upper left: of two faces turned 45 degrees towards the camera, the left one faces it.
  auto mat = std::make_shared<Material>("Lit", findShader("Lit"));
  mat->setColor({0.8f, 0.8f, 0.8f, 1});
  Node* c = cube({0, 0, 5}, Vec3(2), mat);
  c->setEulerAngles({0, 45, 0});
  const Image img = frame();
  const Color left = img.pixel(kW / 2 - 12, kH / 2), right = img.pixel(kW / 2 + 12, kH / 2);
  EXPECT_GT(brightness(left), brightness(right) + 0.3f);
  // Both sides stay readable: the ambient term keeps the shaded face well above black.
  EXPECT_GT(brightness(right), 0.9f);
}

TEST_F(GlScene, ObjectsAppearWhereTheCameraMathsPutsThem) {
  // The GL projection and Camera::worldToScreenPoint (which the physics ray casts share) must agree.
  camera->node()->setPosition({1, 2, -3});
  camera->node()->setEulerAngles({10, 15, 0});
  auto mat = std::make_shared<Material>("Mark", findShader("Unlit"));
  mat->setColor({0.1f, 0.7f, 0.2f, 1});
  const Vec3 points[] = {{2.5f, 1, 6}, {3.5f, 3, 10}, {3, 0.5f, 4}};
  for (const Vec3& p : points) cube(p, Vec3(0.3f), mat);
  const Image img = frame();
  for (const Vec3& p : points) {
    const Vec3 s = camera->worldToScreenPoint(p);
    ASSERT_GT(s.z, 0);
    ASSERT_TRUE(s.x > 0 && s.y > 0 && s.x < kW && s.y < kH) << "point off screen";
    expectColor(at(img, Vec2(s)), mat->color(), "projected point");
    // And the ray back through that pixel passes the cube's centre.
    const Ray r = camera->screenPointToRay(Vec2(s));
    const Vec3 toP = p - r.origin;
    EXPECT_LT(glm::length(toP - r.direction * glm::dot(toP, r.direction)), 0.05f);
  }
}

TEST_F(GlScene, AStrokeOf500BlocksCostsNoMoreDrawCallsThanOneOf5) {
  auto drawCalls = [&](int blocks) {
    Node* s = buildStroke(*engine, nullptr, blocks, Vec2(-2, 0), 0.01f);
    frame();
    engine->destroyImmediate(s);
    return renderer->stats().sceneDrawCalls;
  };
  const int five = drawCalls(5);
  const int fiveHundred = drawCalls(500);
  EXPECT_GT(five, 0);
  EXPECT_LE(fiveHundred, five);
}

TEST_F(GlScene, RoundedQuadsAreCutAtTheCornersAndClipped) {
  engine->destroyImmediate(camera->node());  // UI only, over the sky
  UiQuad q;
  q.rect = {40, 100, 100, 100};
  q.color = {1, 0.2f, 0.6f, 1};
  q.cornerRadius = 30;
  UiQuad clipped;
  clipped.rect = {0, 0, 180, 60};
  clipped.color = {0.1f, 0.1f, 0.9f, 1};
  clipped.clip = UiRect{0, 0, 90, 320};
  renderer->ui().add(q);
  renderer->ui().add(clipped);
  const Image img = frame();
  expectColor(at(img, {90, 150}), q.color, "rounded quad centre");
  expectColor(at(img, {42, 102}), Camera::kDefaultBackground, "cut corner");
  expectColor(at(img, {90, 101}), q.color, "straight edge");
  expectColor(at(img, {45, 30}), clipped.color, "inside the clip");
  expectColor(at(img, {135, 30}), Camera::kDefaultBackground, "outside the clip");
  EXPECT_EQ(renderer->stats().uiDrawCalls, 2);  // the opaque insides first, then everything with blending
}

// Each case: the pixels look as painted in order, and each pixel is shaded about once.
TEST_F(GlScene, EachPixelIsShadedAboutOnceAndLooksAsPaintedInOrder) {
  const auto unlit = [](Color c) {
    auto m = std::make_shared<Material>("M", findShader("Unlit"));
    m->setColor(c);
    return m;
  };
  const auto scaled = [](Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, 1}; };
  // Scene: a near box in front of a far wall that fills the screen.
  const Color nearColor{0.9f, 0.2f, 0.1f, 1}, farColor{0.1f, 0.8f, 0.2f, 1};
  cube({0, 0, 30}, Vec3(200, 200, 1), unlit(farColor));  // made first: drawn first unless sorted near to far
  cube({0, 0, 3}, Vec3(0.5f, 1, 0.5f), unlit(nearColor));  // the middle of the screen
  // UI: a dim layer over the whole screen, an opaque rounded panel over its left half and a soft label on it.
  UiQuad dim;
  dim.rect = {0, 0, float(kW), float(kH)};
  dim.color = {0, 0, 0, 0.5f};
  UiQuad panel;
  panel.rect = {0, 0, float(kW) / 2, float(kH)};
  panel.color = {1, 0.95f, 0.9f, 1};
  panel.cornerRadius = 12;
  UiQuad label;
  label.rect = {20, 150, 40, 20};
  label.color = {0.2f, 0.4f, 0.9f, 0.5f};
  renderer->setCountFragments(true);
  Image img;
  for (int i = 0; i < 3; ++i) {  // the counts are read a frame late
    for (const UiQuad& q : {dim, panel, label}) renderer->ui().add(q);
    img = frame();
  }
  const double pixels = double(kW) * kH;
  ASSERT_GE(renderer->stats().sceneFragments, 0) << "this GL cannot count samples";
  // Back faces are culled and the near box is drawn first, so the wall shades only the pixels around it.
  EXPECT_LT(double(renderer->stats().sceneFragments) / pixels, 1.1);
  EXPECT_LT(double(renderer->stats().uiFragments) / pixels, 1.2);  // dim outside the panel, the panel, its edge
  expectColor(at(img, {kW * 0.75f, 20}), scaled(farColor, 0.5f), "dimmed wall");
  expectColor(at(img, {kW * 0.6f, kH * 0.5f}), scaled(nearColor, 0.5f), "dimmed near box");
  expectColor(at(img, {kW * 0.25f, 20}), panel.color, "panel");
  const Color p = scaled(panel.color, 0.5f), l = scaled(label.color, 0.5f);
  const Color blended{p.r + l.r, p.g + l.g, p.b + l.b, 1};
  expectColor(at(img, {40, 160}), blended, "label over the panel");
}

TEST_F(GlScene, AlphaTexturesTintByTheQuadColour) {
  engine->destroyImmediate(camera->node());
  const uint8_t coverage[2] = {255, 0};
  const TextureHandle t = renderer->createTexture(2, 1, PixelFormat::A8, coverage);
  UiQuad q;
  q.rect = {20, 20, 100, 40};
  q.texture = t;
  q.color = {0.2f, 0.3f, 0.4f, 1};
  renderer->ui().add(q);
  const Image img = frame();
  expectColor(at(img, {45, 40}), q.color, "covered texel");
  expectColor(at(img, {95, 40}), Camera::kDefaultBackground, "empty texel");
  EXPECT_EQ(renderer->textureSize(t), Vec2(2, 1));
}

TEST_F(GlScene, MaterialTexturesLoadFromPngTheRightWayUp) {
  // An 8 x 8 image in quarters: red and green on top, blue and white below, shown on a quad facing the camera.
  Image png;
  png.width = png.height = 8;
  const uint8_t quarters[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      png.rgba.insert(png.rgba.end(), quarters[(y / 4) * 2 + x / 4], quarters[(y / 4) * 2 + x / 4] + 4);
  texturedQuad(png);
  const Image img = frame();
  // Sample well inside each quarter, away from the blend between texels.
  expectColor(img.pixel(kW / 2 - 40, kH / 2 - 40), {1, 0, 0, 1}, "top left");
  expectColor(img.pixel(kW / 2 + 40, kH / 2 - 40), {0, 1, 0, 1}, "top right");
  expectColor(img.pixel(kW / 2 - 40, kH / 2 + 40), {0, 0, 1, 1}, "bottom left");
  expectColor(img.pixel(kW / 2 + 40, kH / 2 + 40), {1, 1, 1, 1}, "bottom right");
}

TEST_F(GlScene, MaterialTilingRepeatsTheMainTextureAcrossTheMesh) {
  // An 8 x 8 image, red on its left half and blue on its right, on a quad facing the camera: once, the left of the
  // quad's middle is red and the right blue; repeated twice along u, each half of the quad holds a whole image, so
  // just left of the middle is blue and just right of it red. Along v it changes nothing.
  Image png;
  png.width = png.height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      png.rgba.insert(png.rgba.end(), {uint8_t(x < 4 ? 255 : 0), 0, uint8_t(x < 4 ? 0 : 255), 255});
  const MaterialPtr mat = texturedQuad(png);
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  struct Case {
    Vec2 tiling;
    Color left, right;
  } cases[] = {{{1, 1}, red, blue}, {{2, 1}, blue, red}, {{2, 3}, blue, red}};
  for (const Case& c : cases) {
    mat->setMainTextureScale(c.tiling);
    const Image img = frame();
    const std::string where = "tiling " + std::to_string(c.tiling.x) + " x " + std::to_string(c.tiling.y);
    expectColor(img.pixel(kW / 2 - 20, kH / 2), c.left, (where + ", left of the middle").c_str());
    expectColor(img.pixel(kW / 2 + 20, kH / 2), c.right, (where + ", right of the middle").c_str());
  }
  // Kept for people to look at: the image four times along u and twice along v.
  mat->setMainTextureScale({4, 2});
  if (const char* dir = std::getenv("INKWAY_SCREENSHOT_DIR"))
    writePng(std::string(dir) + "/material-tiling.png", frame());
}

TEST_F(GlScene, ShowcaseSceneRendersWithTheGameLook) {
  engine->destroyImmediate(camera->node());
  buildShowcase(*engine, {});
  for (int i = 0; i < 30; ++i) engine->runFrame();
  const Image img = renderer->readPixels();
  expectColor(img.pixel(2, 2), Camera::kDefaultBackground, "sky");
  EXPECT_GE(renderer->stats().meshRenderers, 1200);
  EXPECT_LT(renderer->stats().sceneDrawCalls, 30);
  // Kept for people to look at.
  if (const char* dir = std::getenv("INKWAY_SCREENSHOT_DIR")) writePng(std::string(dir) + "/showcase.png", img);
}

TEST(GlFrontend, ScreenshotOptionWritesThePngOfTheLastFrame) {
  const auto dir = std::filesystem::temp_directory_path() / ("inkway_shot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  input::FrontendOptions opts;
  opts.screen = "120x200";
  opts.screenshot = (dir / "last.png").string();
  opts.vsync = false;
  auto front = input::Frontend::open(opts);
  ASSERT_NE(front, nullptr);
  ASSERT_TRUE(front->windowed());
  {
    Engine engine;
    engine.adopt(std::move(front)).attach(engine, 3);
    engine.run(3);
  }
  auto img = readPng(opts.screenshot);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width, 120);
  EXPECT_EQ(img->height, 200);
  expectColor(img->pixel(60, 100), Camera::kDefaultBackground, "an empty scene shows the sky");
  std::filesystem::remove_all(dir);
}

TEST(GlShaders, EveryProgramCompilesAsGlslEs300) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* w = SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << SDL_GetError();
  }
  SDL_GL_MakeCurrent(w, ctx);
  LogCapture log;
  for (ShaderProgram p : {ShaderProgram::Mesh, ShaderProgram::Particles, ShaderProgram::Ui}) {
    const unsigned program = GlRenderer::compileProgram(p, true);
    EXPECT_NE(program, 0u) << GlRenderer::shaderSource(p, false, true);
    glDeleteProgram(program);
  }
  EXPECT_FALSE(log.contains("does not"));
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_GL_ResetAttributes();
}

}  // namespace
