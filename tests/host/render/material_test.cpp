// Materials by name from the material library's JSON, and shaders by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/core/log.h"
#include "host/render/material.h"
#include "host/render/png_io.h"
#include "tests/support/build_paths.h"
#include "tests/support/quiet_log.h"

using namespace host;
using namespace host::render;

namespace {

struct TempDir {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("inkway_materials_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { std::filesystem::create_directories(path); }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
};

TEST(MaterialLibrary, LoadsMaterialsByNameFromAFile) {
  TempDir dir;
  const std::string file = dir.write("materials.json", R"({"materials": [
    {"name": "Ink", "color": "#3B4AD9"},
    {"name": "Glass", "shader": "Lit", "color": [1, 1, 1, 0.5], "transparent": true},
    {"name": "Sign", "color": "#FF000080", "lit": false, "texture": "sign.png"}]})");
  MaterialLibrary lib;
  EXPECT_EQ(lib.loadFile(file), 3);

  const MaterialPtr ink = lib.find("Ink");
  ASSERT_NE(ink, nullptr);
  EXPECT_EQ(ink->shader().name, "Lit");
  EXPECT_NEAR(ink->color().r, 0x3B / 255.0f, 1e-6f);
  EXPECT_NEAR(ink->color().b, 0xD9 / 255.0f, 1e-6f);
  EXPECT_EQ(lib.find("Glass")->shader().name, "Transparent/Lit");
  const MaterialPtr sign = lib.find("Sign");
  EXPECT_EQ(sign->shader().name, "Unlit");
  EXPECT_NEAR(sign->color().a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(sign->texturePath(), (dir.path / "sign.png").string());
}

TEST(MaterialLibrary, BadEntriesAreLoggedAndSkippedWhileGoodOnesLoad) {
  struct Case {
    const char* entry;
    const char* logged;
  };
  const Case cases[] = {
      {R"({"color": "#FFFFFF"})", "has no \"name\""},
      {R"({"name": "A", "shader": "Chrome"})", "unknown shader \"Chrome\""},
      {R"({"name": "B", "color": "#12345"})", "bad colour"},
      {R"({"name": "C", "color": [1, 2]})", "bad colour"},
      {R"({"name": "D", "texture": 5})", "not a path"},
  };
  inkway_test::QuietLog quiet;
  for (const Case& c : cases) {
    MaterialLibrary lib;
    LogCapture log;
    const std::string doc = std::string(R"({"materials": [)") + c.entry + R"(, {"name": "Good"}]})";
    EXPECT_EQ(lib.loadJson(doc, "test.json", ""), 1) << c.entry;
    EXPECT_TRUE(log.contains(c.logged)) << c.entry;
    EXPECT_NE(lib.find("Good"), nullptr);
  }
  MaterialLibrary lib;
  LogCapture log;
  EXPECT_EQ(lib.loadJson("[1, 2", "broken.json", ""), 0);
  EXPECT_TRUE(log.contains("broken.json is not a JSON object"));
  EXPECT_EQ(lib.loadFile("/nonexistent/materials.json"), 0);
  EXPECT_EQ(lib.names(), std::vector<std::string>{"Default"});
}

TEST(MaterialLibrary, AMissingNameDrawsWithTheDefaultAndIsLoggedOnce) {
  MaterialLibrary lib;
  inkway_test::QuietLog log;
  EXPECT_EQ(lib.findOrDefault("Nope"), lib.find("Default"));
  EXPECT_EQ(lib.findOrDefault("Nope"), lib.find("Default"));
  EXPECT_EQ(log.count("no material named \"Nope\""), 1);
}

TEST(MaterialLibrary, TheGamesOwnMaterialsLoadCleanly) {
  MaterialLibrary lib;
  LogCapture log;
  EXPECT_GT(lib.loadFile(INKWAY_MATERIALS_FILE), 10);
  EXPECT_TRUE(log.entries().empty());
  for (const char* name : {"Ink", "Ground", "Car", "Tyre", "Flag", "Glass"}) EXPECT_NE(lib.find(name), nullptr) << name;
}

TEST(Shaders, ShadersAreFoundByName) {
  for (const char* name : {"Lit", "Lit/Smooth", "Unlit", "Transparent/Lit", "Transparent/Unlit", "Particles"})
    ASSERT_NE(findShader(name), nullptr) << name;
  EXPECT_FALSE(findShader("Unlit")->lit);
  EXPECT_TRUE(findShader("Transparent/Unlit")->transparent);
  EXPECT_EQ(findShader("Standard"), nullptr);
  Material m("m", nullptr);
  EXPECT_EQ(m.shader().name, "Lit");
}

// Texture files and screenshots: a PNG written reads back byte for byte, half-transparent texels included.
TEST(PngFiles, WrittenImageReadsBackPixelForPixel) {
  const auto file = std::filesystem::temp_directory_path() / ("inkway_png_" + std::to_string(::getpid()) + ".png");
  Image image;
  image.width = 3;
  image.height = 2;
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 255, 255, 255, 255, 0, 0, 0, 255};
  ASSERT_TRUE(writePng(file.string(), image));
  const std::optional<Image> back = readPng(file.string());
  std::filesystem::remove(file);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->rgba, image.rgba);
}

TEST(PngFiles, UnwritablePathOrEmptyImageIsAFailureThatIsLogged) {
  Image image;
  image.width = image.height = 1;
  image.rgba = {1, 2, 3, 4};
  LogCapture log;
  EXPECT_FALSE(writePng("/nonexistent-folder/shot.png", image));
  EXPECT_TRUE(log.contains("screenshot /nonexistent-folder/shot.png: writing the PNG failed"));
  EXPECT_FALSE(writePng((std::filesystem::temp_directory_path() / "inkway_empty.png").string(), Image{}));
  EXPECT_TRUE(log.contains("no image to write"));
  EXPECT_FALSE(readPng("/nonexistent-folder/shot.png").has_value());
}

}  // namespace
