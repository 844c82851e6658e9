// Pack files: reading them whole or not at all, on the main thread or off it, and scene loads from scene packs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/content/library.h"
#include "host/content/naming.h"
#include "host/content/pack.h"
#include "host/content/scene_loader.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/program.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/quiet_log.h"

namespace {
using namespace host;
using namespace host::content;
using inkway_test::TempDir;
using inkway_test::writeText;

// Runs frames until `done` (the worker threads need real time; every frame yields to them).
template <class Pred>
bool runUntil(Engine& e, Pred done, int maxFrames = 20000) {
  for (int i = 0; i < maxFrames && !done(); ++i) {
    e.runFrame();
    std::this_thread::yield();
  }
  return done();
}

std::string compiledScene(const std::string& source) {
  CompiledTemplate c;
  std::string error;
  EXPECT_TRUE(compileTemplateSource(source, AssetKind::Scene, c, error)) << error;
  return c.payload;
}

TEST(PackFile, WrittenPackReadsBackWithItsAsset) {
  TempDir dir;
  writeText(dir / "json/constant.ab", encodePack(AssetKind::Text, "constant", "Json/constant", R"([{"Id": "a"}])"));
  std::string error;
  auto pack = readPack(dir / "json/constant.ab", &error);
  ASSERT_TRUE(pack) << error;
  EXPECT_EQ(pack->kind(), AssetKind::Text);
  EXPECT_EQ(pack->assetName(), "constant");
  EXPECT_EQ(pack->assetPath(), "Json/constant");
  ASSERT_TRUE(pack->assetAs<TextAsset>());
  EXPECT_EQ(pack->assetAs<TextAsset>()->text(), R"([{"Id": "a"}])");
  EXPECT_EQ(pack->loadAsset("Other"), nullptr);
  EXPECT_EQ(pack->asset(), pack->asset());  // decoded once, kept
}

TEST(PackFile, MissingPackIsAFailedReadWithAReason) {
  std::string error;
  EXPECT_FALSE(readPack("/nonexistent/inkway/pack.ab", &error));
  EXPECT_FALSE(error.empty());
}

// Every truncation and a few thousand random bit flips and byte overwrites of a real pack: each one is refused, and
// none crashes or trips the sanitizers.
TEST(PackFile, EveryTruncatedOrCorruptedPackIsRefused) {
  const std::string good = encodePack(AssetKind::Template, "Car", "Levels/Prefab/Car",
                                      compiledScene(R"({"roots": [{"name": "A", "children": [{"name": "B"}]}]})"));
  ASSERT_TRUE(decodePack(good, "good"));
  for (size_t n = 0; n < good.size(); ++n) {
    std::string error;
    EXPECT_FALSE(decodePack(good.substr(0, n), "cut", &error)) << "cut at " << n;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(decodePack(good + "x", "padded"));
  std::mt19937 rng(20240611);
  for (int i = 0; i < 4000; ++i) {
    std::string bad = good;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < edits; ++k) {
      size_t at = rng() % bad.size();
      if (rng() % 2)
        bad[at] = static_cast<char>(bad[at] ^ (1 << (rng() % 8)));
      else
        bad[at] = static_cast<char>(rng());
    }
    if (bad == good) continue;
    EXPECT_FALSE(decodePack(bad, "flipped")) << "case " << i;
  }
}

TEST(PackFile, AsynchronousReadCompletesOnTheMainThreadInAFrame) {
  Engine engine;
  engine.add<PackReads>();
  TempDir dir;
  writeText(dir / "a.ab", encodePack(AssetKind::Text, "a", "A", "alpha"));
  writeText(dir / "bad.ab", "INKP but nothing else");
  auto good = readPackAsync(dir / "a.ab");
  auto bad = readPackAsync(dir / "bad.ab");
  auto missing = readPackAsync(dir / "missing.ab");
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id completedOn;
  Node* n = engine.createNode("Loader");
  struct Host : Component {};
  auto* host = n->addComponent<Host>();
  host->startRoutine([](std::shared_ptr<PackRead> r, std::thread::id* where) -> Routine {
    co_await r->op;
    *where = std::this_thread::get_id();
  }(good, &completedOn));
  EXPECT_FALSE(good->op->done());  // never before the read has had a frame
  ASSERT_TRUE(runUntil(engine, [&] { return good->op->done() && bad->op->done() && missing->op->done(); }));
  engine.runFrame();  // the routine resumes in the routine step after the completion
  EXPECT_EQ(completedOn, main);
  ASSERT_TRUE(good->pack);
  EXPECT_EQ(good->pack->assetAs<TextAsset>()->text(), "alpha");
  EXPECT_FALSE(bad->pack);
  EXPECT_NE(bad->error.find("too short"), std::string::npos) << bad->error;
  EXPECT_FALSE(missing->pack);
  EXPECT_FALSE(missing->error.empty());
  EXPECT_EQ(pendingPackReads(), 0u);
}

class SceneLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    packLibrary().clear();
    setResourcesRoot(dir / "resources");
    writeText(dir / "resources/scenes/boot.ab", encodePack(AssetKind::Scene, "Boot", "Scenes/Boot",
                                                           compiledScene(R"({"roots": [{"name": "BootNode"}]})")));
    packLibrary().add("scenes/level.ab",
                      decodePack(encodePack(AssetKind::Scene, "Level", "Scenes/Level",
                                            compiledScene(R"({"roots": [{"name": "Camera"}, {"name": "Car"}]})")),
                                 "level"));
  }
  void TearDown() override {
    setResourcesRoot("");
    packLibrary().clear();
  }
  TempDir dir;
  Engine engine;
  SceneLoads& loads = engine.add<SceneLoads>();
};

TEST_F(SceneLoadTest, LoadReplacesOpenScenesButKeepsPersistentNodes) {
  Node* keep = engine.createNode("Keeper");
  engine.markPersistent(keep);
  Node* old = engine.createNode("OldRoot");
  Weak<Node> oldRef(old);
  auto load = loadSceneAsync("Level");
  EXPECT_FALSE(load->isDone());
  ASSERT_TRUE(runUntil(engine, [&] { return load->isDone(); }));
  EXPECT_FALSE(load->failed());
  Scene* s = activeScene();
  ASSERT_EQ(s, load->scene());
  EXPECT_EQ(s->name(), "Level");
  std::vector<std::string> names;
  for (Node* r : rootNodes(*s)) names.push_back(r->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Camera", "Car"}));
  EXPECT_FALSE(oldRef);
  EXPECT_TRUE(engine.persistentScene().findRoot("Keeper"));
}

TEST_F(SceneLoadTest, HeldLoadWaitsUntilActivationIsAllowed) {
  auto load = loadSceneAsync("Boot", false);  // built in
  for (int i = 0; i < 5; ++i) engine.runFrame();
  EXPECT_FALSE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_NE(activeScene()->name(), "Boot");
  load->setAllowSceneActivation(true);
  engine.runFrame();
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(activeScene()->name(), "Boot");
  EXPECT_TRUE(activeScene()->findRoot("BootNode"));
}

TEST_F(SceneLoadTest, UnknownSceneIsAFailedLoadThatReplacesNothing) {
  inkway_test::QuietLog log;
  Node* old = engine.createNode("Stays");
  auto load = loadSceneAsync("Nowhere");
  engine.runFrame();
  EXPECT_TRUE(load->isDone());
  EXPECT_TRUE(load->failed());
  EXPECT_TRUE(log.contains("\"Nowhere\""));
  EXPECT_EQ(old->scene(), activeScene());
}

}  // namespace

// ---- the runtime folder ------------------------------------------------------------------------------------------

// The build tree keeps resources/ beside the executable; an installed game keeps its files in <prefix>/share/inkway.
TEST(RuntimeFolder, IsTheExecutablesFolderInTheBuildTreeAndShareInkwayWhenInstalled) {
  TempDir dir;
  std::filesystem::create_directories(dir / "build/bin/resources");
  std::filesystem::create_directories(dir / "prefix/bin");
  std::filesystem::create_directories(dir / "prefix/share/inkway/resources");
  using host::program::runtimeDirFor;
  EXPECT_EQ(runtimeDirFor(dir / "build/bin/"), dir / "build/bin");  // a trailing separator is dropped
  EXPECT_EQ(runtimeDirFor(dir / "prefix/bin/"), dir / "prefix/share/inkway");
  EXPECT_EQ(runtimeDirFor(dir / "prefix/bin"), dir / "prefix/share/inkway");
  EXPECT_EQ(runtimeDirFor(dir / "prefix/libexec/inkway"), dir / "prefix/share/inkway");  // a helper or dev server
}

// The standard CRC-32 check value, whole and in two pieces.
TEST(PackFile, Crc32IsZlibsAndContinuesAcrossPieces) {
  EXPECT_EQ(crc32Of("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32Of("6789", crc32Of("12345")), 0xCBF43926u);
  EXPECT_EQ(crc32Of(""), 0u);
}

// ---- hostile packs: each is refused with its reason; none crashes, hangs or runs the stack out ----------------

namespace hostile {

std::string joined(const host::LogCapture& log) {
  std::string out;
  for (auto& e : log.entries()) out += e.message + "\n";
  return out;
}

std::shared_ptr<Pack> templatePack(const std::string& assetPath, const std::string& payload) {
  std::string error;
  auto pack = decodePack(encodePack(AssetKind::Template, assetNameFor(assetPath), assetPath, payload), "", &error);
  EXPECT_TRUE(pack) << error;
  return pack;
}

std::shared_ptr<Pack> templatePackFromSource(const std::string& assetPath, const std::string& source) {
  CompiledTemplate c;
  std::string error;
  EXPECT_TRUE(compileTemplateSource(source, AssetKind::Template, c, error)) << error;
  return templatePack(assetPath, c.payload);
}

}  // namespace hostile

// A folder where a pack file should be is a failed read with a reason, on the worker thread as on the main one.
TEST(PackFile, AFolderGivenAsAPackIsAFailedReadOnTheWorkerThreadToo) {
  Engine engine;
  engine.add<PackReads>();
  TempDir dir;
  std::filesystem::create_directories(dir / "ui/pagegame.ab");
  std::string error;
  EXPECT_FALSE(readPack(dir / "ui/pagegame.ab", &error));
  EXPECT_FALSE(error.empty());
  auto read = readPackAsync(dir / "ui/pagegame.ab");
  ASSERT_TRUE(runUntil(engine, [&] { return read->op->done(); }));
  EXPECT_FALSE(read->pack);
  EXPECT_NE(read->error.find("folder"), std::string::npos) << read->error;
}

TEST(PackFile, APackThatIsALinkToADeviceOrAPipeIsAFailedReadAtOnce) {
  Engine engine;
  engine.add<PackReads>();
  TempDir dir;
  std::filesystem::create_directories(dir / "ui");
  std::filesystem::create_symlink("/dev/zero", dir / "ui/pagegame.ab");  // a read would never end
  ASSERT_EQ(::mkfifo((dir / "ui/pagetips.ab").c_str(), 0600), 0);     // a read would never begin
  for (const char* name : {"ui/pagegame.ab", "ui/pagetips.ab"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(readPack(dir / name, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    auto read = readPackAsync(dir / name);
    ASSERT_TRUE(runUntil(engine, [&] { return read->op->done(); }));
    EXPECT_FALSE(read->pack);
  }
}

// A template payload with a valid checksum nested 100,000 deep (and the same as source text) is refused as damaged,
// with the nesting named, instead of overflowing the stack.
TEST(PackFile, ATemplateNestedFarTooDeepIsRefused) {
  inkway_test::QuietLog log;
  const size_t depth = 100000;
  std::string cbor(depth, '\x81');  // an array of one element, 100,000 times
  cbor += '\xf6';                   // null
  auto pack = hostile::templatePack("P/Deep", cbor);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->asset(), nullptr);
  EXPECT_TRUE(log.contains("nested deeper than")) << hostile::joined(log);

  std::string source;
  for (size_t i = 0; i < depth; ++i) source += R"({"name":"n","children":[)";
  for (size_t i = 0; i < depth; ++i) source += "]}";
  CompiledTemplate c;
  std::string error;
  EXPECT_FALSE(compileTemplateSource(source, AssetKind::Template, c, error));
  EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
}

// A template that includes itself, or two that include each other, load nothing (logged) instead of waiting for ever
// on their own lock; so does a chain of includes deeper than kMaxIncludeDepth. A chain just within it loads.
TEST(PackFile, TemplatesIncludingThemselvesOrTooDeepLoadNothingAndDoNotHang) {
  inkway_test::QuietLog log;
  packLibrary().clear();
  auto self = hostile::templatePackFromSource("P/Self", R"({"children": [{"template": "P/Self"}]})");
  auto a = hostile::templatePackFromSource("P/A", R"({"children": [{"template": "P/B"}]})");
  auto b = hostile::templatePackFromSource("P/B", R"({"children": [{"template": "P/A"}]})");
  packLibrary().add("p/self.ab", self);
  packLibrary().add("p/a.ab", a);
  packLibrary().add("p/b.ab", b);
  EXPECT_EQ(self->asset(), nullptr);
  EXPECT_EQ(a->asset(), nullptr);
  EXPECT_TRUE(log.contains("\"P/Self\" includes itself")) << hostile::joined(log);
  EXPECT_TRUE(log.contains("\"P/A\" includes itself")) << hostile::joined(log);

  auto chain = [](size_t n) {
    std::vector<std::shared_ptr<Pack>> packs;
    for (size_t i = 0; i < n; ++i) {
      const std::string path = "C" + std::to_string(n) + "/T" + std::to_string(i);
      const std::string next = "C" + std::to_string(n) + "/T" + std::to_string(i + 1);
      packs.push_back(hostile::templatePackFromSource(
          path, i + 1 < n ? R"({"children": [{"template": ")" + next + "\"}]}" : std::string("{}")));
      packLibrary().add(packNameFor(path), packs.back());
    }
    return packs;
  };
  auto tooDeep = chain(kMaxIncludeDepth + 1);
  EXPECT_EQ(tooDeep.front()->asset(), nullptr);
  EXPECT_TRUE(log.contains("is included through more than")) << hostile::joined(log);
  auto deepEnough = chain(kMaxIncludeDepth);
  EXPECT_NE(deepEnough.front()->asset(), nullptr);
  packLibrary().clear();
}

// NaN or infinite positions, rotations and scales (CBOR carries them; a number too large for a float is infinite
// too) are refused at load with the template and the node named.
TEST(PackFile, NonFiniteTransformsAreRefusedNamingTemplateAndNode) {
  inkway_test::QuietLog log;
  for (const char* key : {"position", "rotation", "scale"}) {
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e39}) {
      nlohmann::json doc = {{"children", {{{"name", "Body"}, {key, {0.0, bad, 0.0}}}}}};
      std::vector<std::uint8_t> cbor = nlohmann::json::to_cbor(doc);
      auto pack = hostile::templatePack("P/Odd", std::string(cbor.begin(), cbor.end()));
      ASSERT_TRUE(pack);
      EXPECT_EQ(pack->asset(), nullptr) << key << " " << bad;
      EXPECT_TRUE(log.contains(std::string("template \"P/Odd\": node \"Body\": \"") + key +
                               "\" must be an array of 3 finite numbers"))
          << hostile::joined(log);
    }
  }
}
